#pragma once

#include <QProcess>
#include <QString>
#include <QThread>
#include <memory>

/// A TCP port that was free a moment ago (bound to port 0 on 127.0.0.1, then released).
quint16 freePort();
/// A port p with p - 1 free too, as the local SOCKS and HTTP pair needs.
quint16 freePortPair();
/// Waits until 127.0.0.1:port accepts connections (true) or the time is up (false).
bool waitAccepting(quint16 port, int timeoutMs);
bool isAccepting(quint16 port);

/// Points this process's desktop proxy settings (and its children's) at a keyfile under
/// `configDir`, with no session bus, so a test never touches the user's own settings.
void useKeyfileProxySettings(const QString &configDir);

/// A local origin: a small HTTP server on 127.0.0.1 in a thread of its own. "GET /bytes/N"
/// answers N bytes; every other request answers "hello-origin".
class OriginServer {
public:
    OriginServer();
    ~OriginServer();
    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    quint16 m_port = 0;
};

/// A Trojan node on loopback for tests and the demo: a test CA and a server certificate for the
/// node's name made with openssl, Debian's trojan in server mode, and a local origin behind it.
/// Clients trust the node through the CA file (SSL_CERT_FILE), never by skipping verification.
class TrojanNode {
public:
    /// `dir` receives the CA, the certificate, the configuration and the log.
    explicit TrojanNode(QString dir, QString password = QStringLiteral("demo-password"),
                        QString sni = QStringLiteral("node.test"));
    ~TrojanNode();

    /// Makes the certificates, starts the origin and the server; false with a reason on failure.
    bool start(QString *error, quint16 port = 0);
    void stop();

    quint16 port() const { return m_port; }
    quint16 originPort() const;
    const QString &password() const { return m_password; }
    const QString &sni() const { return m_sni; }
    QString caFile() const { return m_dir + QStringLiteral("/ca.pem"); }
    QString logFile() const { return m_dir + QStringLiteral("/trojan.log"); }
    /// The server's log so far (it names every connection it forwards).
    QString log() const;

private:
    bool makeCertificates(QString *error);

    QString m_dir;
    QString m_password;
    QString m_sni;
    quint16 m_port = 0;
    std::unique_ptr<OriginServer> m_origin;
    QProcess m_server;
};

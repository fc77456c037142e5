/*
 * Test fixtures for a loopback Trojan setup. Port helpers find listening ports and wait for them
 * to accept. OriginServer runs a small HTTP server in its own thread. TrojanNode makes a throwaway
 * CA and node certificate with openssl, writes a trojan server configuration and runs the trojan
 * binary against it, logging to a file in its folder. start must come before port, originPort or
 * log mean anything; stop, also run by the destructor, ends the process and then the origin.
 */
#include "host/testing/TrojanNode.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

void useKeyfileProxySettings(const QString &configDir) {
    QDir().mkpath(configDir);
    // Desktop settings lookups in this process and its children then read a keyfile below
    // configDir, and without a session bus nothing reaches the user's own settings daemon.
    qputenv("XDG_CONFIG_HOME", configDir.toUtf8());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

quint16 freePort() {
    // The server is destroyed on return, so the port is free again but may be taken by anyone
    // before the caller binds it.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// Below the kernel's ephemeral range (32768 and up here): an outgoing connection of another test
// never takes one of these ports between the draw and the core's bind.
quint16 freePortPair() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        // bounded's upper end is exclusive, so p is in 20000..31999 and the three ports checked
        // span 19999..32000.
        const auto p = quint16(QRandomGenerator::global()->bounded(20000, 32000));
        QTcpServer a;
        QTcpServer b;
        QTcpServer c;
        // The ports p - 1, p and p + 1 are all held at once, so the drawn port has free neighbours
        // on both sides at the moment of the check.
        if (a.listen(QHostAddress::Any, p) && b.listen(QHostAddress::Any, p - 1) && c.listen(QHostAddress::Any, p + 1))
            return p;
    }
    return 0;
}

bool isAccepting(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A closed loopback port is refused at once; the one-second wait only matters when the
    // connection stalls.
    return socket.waitForConnected(1000);
}

bool waitAccepting(quint16 port, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Each try can take up to a second, so the whole wait can overrun timeoutMs by about that
    // much.
    while (!deadline.hasExpired()) {
        if (isAccepting(port))
            return true;
        QThread::msleep(5);
    }
    return false;
}

namespace {

/// One client of the origin: reads the request head, answers, closes.
class OriginConnection : public QObject {
public:
    // The connection is a child of its socket, so it is destroyed when the socket is deleted after
    // disconnecting.
    explicit OriginConnection(QTcpSocket *socket)
        : QObject(socket)
        , m_socket(socket) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, &OriginConnection::onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, &OriginConnection::pump);
    }

private:
    void onReadyRead() {
        m_request += m_socket->readAll();
        // Data may arrive in pieces, so the request is collected until the blank line that ends
        // the head; anything after the answer is only appended.
        if (m_answered || !m_request.contains("\r\n\r\n"))
            return;
        m_answered = true;
        // The path is the second space-separated token of the request line: "GET /bytes/1000
        // HTTP/1.1" gives "/bytes/1000".
        const QByteArray path = m_request.split(' ').value(1);
        const QByteArray body = path.startsWith("/bytes/") ? QByteArray() : QByteArrayLiteral("hello-origin");
        // For "/bytes/1000" this gives 1000. A negative count becomes 0, and text that is not a
        // number also gives 0.
        m_remaining = path.startsWith("/bytes/") ? std::max<qint64>(0, path.mid(7).toLongLong()) : 0;
        const qint64 length = body.isEmpty() ? m_remaining : body.size();
        m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
                        "Content-Length: " + QByteArray::number(length) + "\r\n\r\n" + body);
        pump();
    }

    // Large bodies go out in chunks as the socket drains.
    void pump() {
        // bytesWritten can arrive before the head is complete; nothing is sent then.
        if (!m_answered)
            return;
        static const QByteArray chunk(256 * 1024, 'x');
        // At most about 1 MiB is queued at a time, in 256 KiB pieces. Each bytesWritten signal
        // tops the queue up again. For 1,000,000 bytes that is three full pieces and one of
        // 213,568.
        while (m_remaining > 0 && m_socket->bytesToWrite() < 1024 * 1024) {
            const qint64 n = std::min<qint64>(m_remaining, chunk.size());
            m_socket->write(chunk.constData(), n);
            m_remaining -= n;
        }
        // The close waits until the whole body, including the short "hello-origin" body, has left
        // the buffer, which happens on a later bytesWritten call.
        if (m_remaining == 0 && m_socket->bytesToWrite() == 0)
            m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    QByteArray m_request;
    qint64 m_remaining = 0;
    bool m_answered = false;
};

class OriginListener : public QTcpServer {
public:
    OriginListener() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so all of them are
            // taken.
            while (QTcpSocket *socket = nextPendingConnection())
                new OriginConnection(socket);
        });
    }
};

} // namespace

OriginServer::OriginServer() {
    auto *listener = new OriginListener;
    // Listening happens before the move so that the port is known on return; the listener has no
    // parent, as moveToThread requires.
    listener->listen(QHostAddress::LocalHost, 0);
    m_port = listener->serverPort();
    listener->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, listener, &QObject::deleteLater);
    m_thread.start();
}

OriginServer::~OriginServer() {
    // Ends the thread's event loop and waits for it, so the listener's thread is finished before
    // the object is gone.
    m_thread.quit();
    m_thread.wait();
}

TrojanNode::TrojanNode(QString dir, QString password, QString sni)
    : m_dir(std::move(dir))
    , m_password(std::move(password))
    , m_sni(std::move(sni)) {}

TrojanNode::~TrojanNode() {
    stop();
}

quint16 TrojanNode::originPort() const {
    // Before start, and after stop has reset the origin, this is 0.
    return m_origin ? m_origin->port() : 0;
}

namespace {
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
} // namespace

bool TrojanNode::makeCertificates(QString *error) {
    // The node's folder holds its password and private keys: for its owner only.
    QFile::setPermissions(m_dir, ownerOnly | QFile::ExeOwner);
    const auto openssl = [&](const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(m_dir);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        // A run that is still going after 60 seconds, or that exits nonzero, fails the whole
        // chain, with openssl's merged output in the error.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            if (error)
                *error = QStringLiteral("openssl %1: %2").arg(args.join(' '), QString::fromUtf8(p.readAll()));
            return false;
        }
        return true;
    };
    QFile ext(m_dir + QStringLiteral("/ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    // The extension file makes the node certificate valid for the node's name (its SAN) as a TLS
    // server, and not usable as a CA.
    ext.write("subjectAltName=DNS:" + m_sni.toUtf8() + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    ext.close();
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The steps run in order and the chain stops at the first failure. First a self-signed P-256
    // CA without a key passphrase, then the node's key and request with CN set to the name, then
    // the node certificate signed by the CA, and finally owner-only modes on both keys.
    return openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                   QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                               QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("30"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=Tarvix Test CA")}) &&
           openssl(QStringList{QStringLiteral("req")} + ec +
                   QStringList{QStringLiteral("-keyout"), QStringLiteral("node.key"), QStringLiteral("-out"),
                               QStringLiteral("node.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=") + m_sni}) &&
           openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("node.csr"),
                    QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("node.pem"),
                    QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"), QStringLiteral("ext.cnf")}) &&
           QFile::setPermissions(m_dir + QStringLiteral("/ca.key"), ownerOnly) &&
           QFile::setPermissions(m_dir + QStringLiteral("/node.key"), ownerOnly);
}

bool TrojanNode::start(QString *error, quint16 port) {
    if (!makeCertificates(error))
        return false;
    // The origin is kept even when the server later fails to start; stop or the destructor
    // releases it.
    m_origin = std::make_unique<OriginServer>();
    // Traffic that is not Trojan (a wrong password) goes to the fallback: a closed port, so a
    // wrong password can never look like a working node.
    const quint16 fallback = freePort();
    // With a fixed port there is one attempt. Otherwise up to five free ports are tried, because a
    // freePort result can be taken before trojan binds it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = port ? port : freePort();
        const QJsonObject config{
            {QStringLiteral("run_type"), QStringLiteral("server")},
            {QStringLiteral("local_addr"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("local_port"), m_port},
            {QStringLiteral("remote_addr"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("remote_port"), fallback},
            {QStringLiteral("password"), QJsonArray{m_password}},
            {QStringLiteral("log_level"), 1},
            {QStringLiteral("ssl"),
             QJsonObject{{QStringLiteral("cert"), m_dir + QStringLiteral("/node.pem")},
                         {QStringLiteral("key"), m_dir + QStringLiteral("/node.key")},
                         {QStringLiteral("key_password"), QString()},
                         {QStringLiteral("alpn"), QJsonArray{QStringLiteral("http/1.1")}},
                         {QStringLiteral("reuse_session"), true},
                         {QStringLiteral("session_ticket"), false}}},
            {QStringLiteral("tcp"),
             QJsonObject{{QStringLiteral("no_delay"), true}, {QStringLiteral("keep_alive"), true},
                         {QStringLiteral("reuse_port"), false}, {QStringLiteral("fast_open"), false}}},
        };
        QFile file(m_dir + QStringLiteral("/trojan.json"));
        // The configuration holds the password, so it is created owner-only and its mode is set
        // again in case the file already existed.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !file.setPermissions(ownerOnly))
            return false;
        file.write(QJsonDocument(config).toJson());
        file.close();
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // Output from every attempt is appended to the one log, which becomes the error text when
        // all attempts fail.
        m_server.setStandardOutputFile(logFile(), QIODevice::Append);
        m_server.start(QStringLiteral("trojan"), {QStringLiteral("-c"), m_dir + QStringLiteral("/trojan.json")});
        // Started alone is not enough: success needs the node to accept on its port within ten
        // seconds.
        if (m_server.waitForStarted(10000) && waitAccepting(m_port, 10000))
            return true;
        m_server.kill();
        m_server.waitForFinished(5000);
        if (port)
            break;
    }
    if (error)
        *error = QStringLiteral("trojan did not start: ") + log();
    return false;
}

// stop can be called again safely: a stopped process is skipped and resetting an empty origin does
// nothing.
void TrojanNode::stop() {
    if (m_server.state() != QProcess::NotRunning) {
        // The process first gets a polite terminate and five seconds; only then is it killed.
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    m_origin.reset();
}

QString TrojanNode::log() const {
    QFile file(logFile());
    // A missing or unreadable log gives an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

#pragma once

#include "DevServer.h"
#include "unit/client/ClientWorld.h"

#include <QByteArray>
#include <QCoroTask>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <gtest/gtest.h>

inline DevServerOptions quietOptions() {
    DevServerOptions o;
    o.logRequests = false;
    o.passwordHashIterations = 1000;
    o.threads = 8;
    return o;
}

/// The real reference service on a loopback port and a fresh client pointed at it.
struct ServedClient {
    explicit ServedClient(DevServerOptions options = quietOptions())
        : server(std::move(options)) {
        started = server.start();
        base = server.baseUrl();
        client.useRoot(base);
    }
    // The client goes first (members end in reverse order), closing its keep-alive connections, so
    // the server's workers are free when it stops.

    /// Pins every request to the service the way the forced-address setting does (init replaces
    /// the local data, so a stored address would not survive it).
    void pinRoot() { client.world.settings->setSystem(QStringLiteral("forcedApiUrl"), base); }

    template <class T> static T await(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }
    int failures() const { return client.api._apiHostRetryMap.value(base, 0); }

    DevServer server;
    bool started = false;
    QString base;
    ClientWorld client;
};

/// A loopback address where nothing listens.
inline QString deadRoot() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

/// A one-shot HTTP server that keeps the request it received and answers with a fixed body, so a
/// test can read exactly what went over the wire.
class CaptureServer : public QObject {
public:
    explicit CaptureServer(QByteArray answerBody)
        : m_answer(std::move(answerBody)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                request += socket->readAll();
                const qsizetype end = request.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = request.left(end).toLower();
                qsizetype length = 0;
                const qsizetype at = head.indexOf("content-length:");
                if (at >= 0)
                    length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                if (request.size() < end + 4 + length)
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(m_answer.size()) + "\r\n\r\n" + m_answer);
                socket->disconnectFromHost();
                done = true;
            });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    /// The form field of the captured body.
    QString field(const QString &name) const {
        const QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
        for (const QByteArray &pair : body.split('&')) {
            const qsizetype eq = pair.indexOf('=');
            if (QString::fromUtf8(pair.left(eq)) == name)
                return QUrl::fromPercentEncoding(pair.mid(eq + 1));
        }
        return {};
    }
    QByteArray request;
    bool done = false;

private:
    QTcpServer m_server;
    QByteArray m_answer;
};

/// A server that reads each whole request and then answers with the given pieces of raw bytes, a
/// few milliseconds apart (an empty list closes without a word, as a service failing after the
/// read does). It counts the requests that arrived, copies included.
class ScriptedHttpServer : public QObject {
public:
    explicit ScriptedHttpServer(QList<QByteArray> pieces = {})
        : m_pieces(std::move(pieces)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = buffer->left(end).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    const qsizetype length =
                        at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                    if (buffer->size() < end + 4 + length)
                        return;
                    ++arrivals;
                    lastRequest = *buffer;
                    buffer->clear();
                    answer(socket, 0);
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int arrivals = 0;
    QByteArray lastRequest;

private:
    void answer(QTcpSocket *socket, int piece) {
        if (piece >= m_pieces.size()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(m_pieces[piece]);
        socket->flush();
        QTimer::singleShot(5, socket, [this, socket, piece] { answer(socket, piece + 1); });
    }
    QTcpServer m_server;
    QList<QByteArray> m_pieces;
};

/// A throw-away CA and a server certificate for 127.0.0.1 signed by it, made with the openssl tool.
struct TestCa {
    TestCa() {
        const QString d = dir.path();
        QFile ext(d + "/ext.cnf");
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        ext.close();
        ok = run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=Pomarel Test CA", "-addext",
                  "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
             run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  d + "/server.key", "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1"}) &&
             run({"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
                  "-CAcreateserial", "-out", d + "/server.pem", "-days", "2", "-extfile", d + "/ext.cnf"});
        cert = d + "/server.pem";
        key = d + "/server.key";
        ca = QSslCertificate::fromPath(d + "/ca.pem");
    }
    static bool run(const QStringList &args) {
        QProcess p;
        p.start("openssl", args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QTemporaryDir dir;
    bool ok = false;
    QString cert, key;
    QList<QSslCertificate> ca;
};

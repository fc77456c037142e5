#include "host/NodeProbe.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QThread>

namespace {

int remaining(const QDeadlineTimer &deadline) {
    return int(std::max<qint64>(1, deadline.remainingTime()));
}

} // namespace

bool isProbeTarget(const QUrl &target) {
    const QString scheme = target.scheme();
    return target.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !target.host().isEmpty();
}

NodeProbeOutcome probeThroughNode(quint16 probePort, const QUrl &target, int timeoutMs) {
    if (!isProbeTarget(target))
        return {false, QStringLiteral("not an http(s) address")};
    const QDeadlineTimer deadline(timeoutMs);
    const bool tls = target.scheme() == QLatin1String("https");
    const QString host = target.host();
    const quint16 port = quint16(target.port(tls ? 443 : 80));

    QSslSocket socket;
    socket.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), probePort));
    // The start script waits for the SOCKS port only; on a busy machine the core opens its probe
    // port a moment later. Refused by our own core means "not yet", until the deadline.
    const auto connect = [&] {
        for (;;) {
            if (tls) {
                socket.setPeerVerifyName(host);
                socket.connectToHostEncrypted(host, port);
                if (socket.waitForEncrypted(remaining(deadline)))
                    return true;
            } else {
                socket.connectToHost(host, port);
                if (socket.waitForConnected(remaining(deadline)))
                    return true;
            }
            if (socket.error() != QAbstractSocket::ProxyConnectionRefusedError || deadline.remainingTime() < 50)
                return false;
            socket.abort();
            QThread::msleep(20);
        }
    };
    if (tls) {
        if (!connect())
            return {false, QStringLiteral("no TLS handshake with %1: %2").arg(host, socket.errorString())};
        return {true, QStringLiteral("TLS handshake with %1").arg(host)};
    }

    if (!connect())
        return {false, QStringLiteral("no connection: ") + socket.errorString()};
    const QString hostHeader = target.port() > 0 ? QStringLiteral("%1:%2").arg(target.host(QUrl::FullyEncoded)).arg(port)
                                                 : target.host(QUrl::FullyEncoded);
    socket.write(QStringLiteral("HEAD / HTTP/1.1\r\nHost: %1\r\nConnection: close\r\n\r\n").arg(hostHeader).toLatin1());
    QByteArray head;
    while (!head.contains("\r\n") && head.size() < 512) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remaining(deadline))) {
            if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        head += socket.read(512 - head.size());
    }
    const QByteArray line = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = line.split(' ');
    bool numeric = false;
    const int status = parts.size() >= 2 ? parts[1].toInt(&numeric) : 0;
    if (!line.startsWith("HTTP/1.") || !numeric)
        return {false, head.isEmpty() ? QStringLiteral("no answer: ") + socket.errorString()
                                      : QStringLiteral("not an HTTP answer")};
    if (status == 400)
        return {false, QStringLiteral("bad request: the node's own web server answered")};
    return {true, QString::fromLatin1(line)};
}

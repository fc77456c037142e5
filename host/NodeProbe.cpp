#include "host/NodeProbe.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QThread>
#include <algorithm>

namespace {

// How often a wait for the answer looks whether the program ends.
constexpr int stepMs = 50;

int remaining(const QDeadlineTimer &deadline) {
    return int(std::max<qint64>(1, deadline.remainingTime()));
}

/// Runs `wait(ms)` in short steps until it succeeds, fails for another reason than time, the
/// deadline passes or the program ends. (Not for the connect: Qt drops a connection attempt
/// whose wait timed out. The connect goes to the core on this machine and is answered at once.)
template <class Wait>
bool waitInSteps(QAbstractSocket &socket, const QDeadlineTimer &deadline, const std::atomic<bool> *ending,
                 Wait wait) {
    for (;;) {
        if (ending && ending->load())
            return false;
        if (wait(std::min(stepMs, remaining(deadline))))
            return true;
        const QAbstractSocket::SocketError error = socket.error();
        if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState ||
            (error != QAbstractSocket::SocketTimeoutError && error != QAbstractSocket::UnknownSocketError))
            return false;
    }
}

bool endedBy(const std::atomic<bool> *ending) {
    return ending && ending->load();
}

/// Connects through the core's probe port. The start script waits for the SOCKS port only; on a
/// busy machine the core opens its probe port a moment later, so "refused" by our own core means
/// "not yet", until the deadline or the program's end.
bool connectThroughProbe(QSslSocket &socket, const QString &host, quint16 port, bool tls,
                         const QDeadlineTimer &deadline, const std::atomic<bool> *ending) {
    for (;;) {
        if (tls) {
            socket.setPeerVerifyName(host);
            socket.connectToHostEncrypted(host, port);
        } else {
            socket.connectToHost(host, port);
        }
        if (socket.state() == QAbstractSocket::ConnectedState || socket.waitForConnected(remaining(deadline)))
            return true;
        if (socket.error() != QAbstractSocket::ProxyConnectionRefusedError || deadline.remainingTime() < 50 ||
            endedBy(ending))
            return false;
        socket.abort();
        QThread::msleep(20);
    }
}

} // namespace

bool isProbeTarget(const QUrl &target) {
    const QString scheme = target.scheme();
    return target.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !target.host().isEmpty();
}

NodeProbeOutcome probeThroughNode(quint16 probePort, const QUrl &target, int timeoutMs,
                                  const std::atomic<bool> *ending) {
    if (!isProbeTarget(target))
        return {false, QStringLiteral("not an http(s) address")};
    const QDeadlineTimer deadline(timeoutMs);
    const bool tls = target.scheme() == QLatin1String("https");
    const QString host = target.host();
    const quint16 port = quint16(target.port(tls ? 443 : 80));

    QSslSocket socket;
    socket.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), probePort));
    if (tls) {
        if (!connectThroughProbe(socket, host, port, true, deadline, ending))
            return {false, QStringLiteral("no connection: ") + socket.errorString()};
        const auto encrypted = [&](int ms) { return socket.isEncrypted() || socket.waitForEncrypted(ms); };
        if (!waitInSteps(socket, deadline, ending, encrypted))
            return {false, endedBy(ending) ? QStringLiteral("the program is ending")
                                           : QStringLiteral("no TLS handshake with %1: %2").arg(host, socket.errorString())};
        return {true, QStringLiteral("TLS handshake with %1").arg(host)};
    }

    if (!connectThroughProbe(socket, host, port, false, deadline, ending))
        return {false, QStringLiteral("no connection: ") + socket.errorString()};
    const QString hostHeader = target.port() > 0 ? QStringLiteral("%1:%2").arg(target.host(QUrl::FullyEncoded)).arg(port)
                                                 : target.host(QUrl::FullyEncoded);
    socket.write(QStringLiteral("HEAD / HTTP/1.1\r\nHost: %1\r\nConnection: close\r\n\r\n").arg(hostHeader).toLatin1());
    QByteArray head;
    while (!head.contains("\r\n") && head.size() < 512) {
        if (socket.bytesAvailable() == 0 &&
            !waitInSteps(socket, deadline, ending, [&](int ms) { return socket.waitForReadyRead(ms); }))
            break;
        head += socket.read(512 - head.size());
    }
    if (endedBy(ending))
        return {false, QStringLiteral("the program is ending")};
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

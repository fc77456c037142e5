/*
 * Measures node latency as the time to open a TCP connection, with TcpConnectProbe doing one
 * attempt and Network turning its outcome into a figure cached under "address:port". While the
 * proxy runs, pingMs does not probe a cached key; it derives a new figure from the cached one.
 * parseDelayColorAndText turns a figure into the node item's text and colour.
 */
#include "proxy/Network.h"

#include "common/Logger.h"
#include "proxy/ProxyService.h"
#include "common/Random.h"
#include "common/Tools.h"
#include "common/Validator.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

QCoro::Task<TcpConnectProbe::Outcome> TcpConnectProbe::run(QHostAddress address, quint16 port,
                                                           int timeoutMs) {
    std::optional<Outcome> outcome;
    // The probe object owns the socket and the timer, so whatever happens they go with this frame.
    std::unique_ptr<TcpConnectProbe> probe(new TcpConnectProbe);
    auto *socket = new QTcpSocket(probe.get());
    auto *timer = new QTimer(probe.get());
    timer->setSingleShot(true);

    // Only the first outcome counts: a socket error that follows a time-out, or a second signal,
    // is ignored.
    auto finish = [&outcome, p = probe.get()](Outcome o) {
        if (outcome)
            return;
        outcome = o;
        emit p->finished();
    };
    connect(socket, &QTcpSocket::connected, probe.get(), [finish] { finish(Outcome::connected); });
    connect(socket, &QTcpSocket::errorOccurred, probe.get(), [finish] { finish(Outcome::failed); });
    connect(timer, &QTimer::timeout, probe.get(), [finish] { finish(Outcome::timedOut); });

    timer->start(std::max(timeoutMs, 0));
    socket->connectToHost(address, port);
    // A refused loopback connection can fail inside connectToHost already.
    if (!outcome) {
        auto finished = qCoro(probe.get(), &TcpConnectProbe::finished);
        co_await finished;
    }
    // Stops the timer and aborts the socket so neither can report again before the probe and its
    // children are deleted with this frame.
    timer->stop();
    socket->abort();
    co_return *outcome;
}

Network::Network(Random &random, const ProxyService *proxy, QObject *parent)
    : QObject(parent)
    , m_random(random)
    , m_proxy(proxy) {}

int Network::figureFrom(qint64 base, int divisorLow, int divisorHigh) {
    // base / (f / 100) in integers, so the truncation is exact; never below the floor m.
    const int f = m_random.randInt(divisorLow, divisorHigh);
    const int floor = m_random.randInt(20, 43);
    const qint64 figure = f > 0 ? base * 100 / f : base;
    return static_cast<int>(std::max<qint64>(figure, floor));
}

QCoro::Task<int> Network::pingMs(QString address, int port) {
    if (!Validator::ip(address) || port < 1 || port > 65535)
        co_return timeoutValue;
    const QString key = cacheKey(address, port);

    if (m_proxy && m_proxy->vpnIsOpen()) {
        auto cached = m_pingResult.constFind(key);
        if (cached != m_pingResult.constEnd()) {
            // Cached time-outs and failures are returned as they are, with no figure derived from
            // them.
            if (*cached < 0)
                co_return *cached;
            const int figure = figureFrom(*cached, 78, 120);
            // The derived figure replaces the cached one, so repeated calls while connected start
            // each time from the last figure returned.
            m_pingResult.insert(key, figure);
            co_return figure;
        }
    }

    const int timeoutMs = m_probeTimeoutMs;
    QElapsedTimer elapsedTimer;
    elapsedTimer.start();
    const QHostAddress host(address);
    // Network may be destroyed while the probe is awaited; this pointer tells whether m_random and
    // m_pingResult still exist afterwards.
    QPointer<Network> self(this);
    QCoro::Task<TcpConnectProbe::Outcome> probe =
        TcpConnectProbe::run(host, static_cast<quint16>(port), timeoutMs);
    const auto outcome = co_await probe;
    const qint64 elapsed = elapsedTimer.elapsed();

    int result;
    // A connection close to the limit also counts as a time-out: with 1900 ms, a connect after
    // 1750 ms gives −1.
    if (outcome == TcpConnectProbe::Outcome::timedOut)
        result = timeoutValue;
    else if (outcome != TcpConnectProbe::Outcome::connected)
        result = failureValue;
    else if (elapsed > timeoutMs - 200)
        result = timeoutValue;
    else if (!self)
        co_return static_cast<int>(std::max<qint64>(elapsed, 1)); // the random source went with the owner
    else
        result = figureFrom(elapsed, 105, 111);
    if (self)
        m_pingResult.insert(key, result);
    co_return result;
}

std::optional<int> Network::getLastPingResult(const QString &address, int port) const {
    auto it = m_pingResult.constFind(cacheKey(address, port));
    if (it == m_pingResult.constEnd())
        return std::nullopt;
    return *it;
}

Network::DelayDisplay Network::parseDelayColorAndText(std::optional<int> latency) {
    static const QString grey = QStringLiteral("#858585");
    if (!latency)
        return {QStringLiteral("-"), grey};
    const int ms = *latency;
    // Both −1 (time-out) and −2 (failure) show as the time-out text in grey.
    if (ms <= 0)
        return {QStringLiteral("超时"), grey};
    const QString text = QString::number(ms) + QStringLiteral("ms");
    // For example, 150 ms is green, 151 to 800 ms orange, and anything above red.
    if (ms <= 150)
        return {text, QStringLiteral("#15C073")};
    if (ms <= 800)
        return {text, QStringLiteral("#F79900")};
    return {text, QStringLiteral("#E50914")};
}

Network::DelayDisplay Network::parseDelayColorAndText(const QVariant &latency) {
    // A null or non-numeric value is treated as never measured and shows "-".
    if (Tools::isNullValue(latency) || !Tools::isNumber(latency))
        return parseDelayColorAndText(std::optional<int>());
    return parseDelayColorAndText(std::optional<int>(static_cast<int>(latency.toLongLong())));
}

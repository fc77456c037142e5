#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class Random;
class ProxyService;

/// One TCP connection attempt with a time-out, then close: the port probe behind the latency figures.
class TcpConnectProbe : public QObject {
    Q_OBJECT
public:
    enum class Outcome { connected, failed, timedOut };
    /// Never blocks: the attempt runs on the calling thread's event loop.
    static QCoro::Task<Outcome> run(QHostAddress address, quint16 port, int timeoutMs);

signals:
    void finished();

private:
    TcpConnectProbe() = default;
};

/// Latency figures of the nodes: a TCP connect time per address and port, cached for the life of the
/// process. While the proxy runs a probe would measure our own tunnel, so the figure is derived from
/// the cached one instead.
class Network : public QObject {
    Q_OBJECT
public:
    static constexpr int timeoutValue = -1;
    static constexpr int failureValue = -2;
    static constexpr int desktopProbeTimeoutMs = 1900;
    static constexpr int mobileProbeTimeoutMs = 2200;

    /// `proxy` tells whether the local proxy runs (nullptr: never).
    Network(Random &random, const ProxyService *proxy, QObject *parent = nullptr);

    /// Milliseconds, −1 (time-out) or −2 (failure). Only dotted IPv4 addresses and ports 1..65535
    /// are probed; anything else gives −1 and leaves the cache alone.
    QCoro::Task<int> pingMs(QString address, int port);
    std::optional<int> getLastPingResult(const QString &address, int port) const;

    struct DelayDisplay {
        QString text;
        QString color; // "#RRGGBB"
        bool operator==(const DelayDisplay &) const = default;
    };
    /// The node item's latency text and colour; nullopt (or a null QVariant) means never measured.
    static DelayDisplay parseDelayColorAndText(std::optional<int> latency);
    static DelayDisplay parseDelayColorAndText(const QVariant &latency);

    int probeTimeoutMs() const { return m_probeTimeoutMs; }
    void setProbeTimeoutMs(int ms) { m_probeTimeoutMs = ms; }

    static QString cacheKey(const QString &address, int port) {
        return address + ':' + QString::number(port);
    }

private:
    int figureFrom(qint64 base, int divisorLow, int divisorHigh);

    Random &m_random;
    const ProxyService *m_proxy;
    int m_probeTimeoutMs = desktopProbeTimeoutMs;
    QHash<QString, int> m_pingResult;
};

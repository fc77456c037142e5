#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

/// One answer of the proxy channel: a value, an error, or "not implemented".
struct ChannelReply {
    enum class Kind { value, error, notImplemented };
    Kind kind = Kind::notImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static ChannelReply ofValue(QVariant v) { return {Kind::value, std::move(v), {}, {}}; }
    static ChannelReply ofError(QString code, QString message = {}) {
        return {Kind::error, {}, std::move(code), std::move(message)};
    }
    static ChannelReply notImplemented() { return {}; }
    bool isValue() const { return kind == Kind::value; }
};

/// Something the host tells App without being asked, e.g. "vpnExited": a process the host
/// started (core or companion) ended on its own; the host has already handed the system proxy
/// back and stopped the other one, and its run state is STOPPED. Details: "process" (its name),
/// "pid", "systemProxyHandedBack" and "leftoverStopped".
struct ChannelEvent {
    QString name;
    QVariantMap details;
};

/// The named method channel between App and the host ("com.vexolin.channel/proxy_service").
class ProxyChannel {
public:
    using EventReceiver = std::function<void(const ChannelEvent &event)>;

    virtual ~ProxyChannel() = default;
    /// Every call is answered exactly once.
    virtual QCoro::Task<ChannelReply> invokeMethod(QString method, QVariantMap arguments) = 0;
    /// Sets the one receiver of the host's events (an empty function removes it); it runs on
    /// App's thread. Every channel says what it does with it, a wrapper passes it on: a receiver
    /// silently dropped is a window that never learns the core died.
    virtual void setEventReceiver(EventReceiver receiver) = 0;
};

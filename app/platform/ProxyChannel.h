#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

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

/// The named method channel between App and the host ("com.vexolin.channel/proxy_service").
class ProxyChannel {
public:
    virtual ~ProxyChannel() = default;
    /// Every call is answered exactly once.
    virtual QCoro::Task<ChannelReply> invokeMethod(QString method, QVariantMap arguments) = 0;
};

/*
 * Wraps another ProxyChannel: calls pass straight through, and boolean replies to the three
 * run-state methods are also handed to the callback.
 */
#include "host/RunStateChannel.h"

RunStateChannel::RunStateChannel(ProxyChannel &channel, std::function<void(bool)> onRunState)
    : m_channel(channel)
    , m_onRunState(std::move(onRunState)) {}

QCoro::Task<ChannelReply> RunStateChannel::invokeMethod(QString method, QVariantMap arguments) {
    // Copied before the wait: the reply may arrive after this object is gone.
    const std::function<void(bool)> report = m_onRunState;
    // Decided here because `method` is moved into the call below.
    const bool aboutRunState = method == QLatin1String("startVPN") || method == QLatin1String("stopVPN") ||
                               method == QLatin1String("checkVpnIsOpen");
    QCoro::Task<ChannelReply> call = m_channel.invokeMethod(std::move(method), std::move(arguments));
    ChannelReply reply = co_await call;
    // Only a value reply holding a real bool is reported. An error, or another type such as the
    // string "true", leaves the tray unchanged.
    if (aboutRunState && reply.isValue() && reply.value.typeId() == QMetaType::Bool && report)
        report(reply.value.toBool());
    co_return reply;
}

void RunStateChannel::setEventReceiver(EventReceiver receiver) {
    m_channel.setEventReceiver(std::move(receiver));
}

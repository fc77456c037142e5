#pragma once

#include "platform/ProxyChannel.h"

#include <functional>

/// App's end of the proxy channel as the desktop shell sees it: every call goes through to the
/// channel unchanged, and the host's replies about the local proxy's run state (to `startVPN`,
/// `stopVPN` and `checkVpnIsOpen`, the replies App takes its connection state from) are also
/// reported to `onRunState`, which the tray shows. The host's events go to App's receiver as they
/// are.
class RunStateChannel : public ProxyChannel {
public:
    RunStateChannel(ProxyChannel &channel, std::function<void(bool running)> onRunState);
    QCoro::Task<ChannelReply> invokeMethod(QString method, QVariantMap arguments) override;
    void setEventReceiver(EventReceiver receiver) override;

private:
    ProxyChannel &m_channel;
    std::function<void(bool)> m_onRunState;
};

#pragma once

#include "host/ChannelThread.h"
#include "host/CommandRunner.h"
#include "host/HostPaths.h"
#include "host/HostPreferences.h"
#include "host/ProxyConfHelper.h"
#include "host/ProxyCoreRunner.h"

#include <memory>

/// The handler of the proxy channel: `startVPN`, `stopVPN`, `checkVpnIsOpen`, `serviceIsReady`,
/// matched exactly; anything else is "not implemented". At launch it runs the init script and
/// registers the host's preference defaults, before any call is answered. When a process the
/// host started ends on its own it reports `vpnExitedEvent`; when the channel closes it stops
/// what the host started.
///
/// Start failures that are not the port's fault are error replies: "dataDirNotWritable" (the
/// data folder is read-only or full; the message names it) and "anotherInstanceRuns" (another
/// live host on this data folder runs the proxy).
class ProxyServiceHandler : public MethodHandler {
public:
    /// Details: process ("tarvixlf" or "tarvixhttp"), pid, systemProxyHandedBack, leftoverStopped.
    static constexpr const char *vpnExitedEvent = "vpnExited";
    /// After a start in a mode that sets the system proxy, when the helper did not set it, for
    /// whatever reason (no desktop, no session, refused, its backup could not be written, it did
    /// not run): {"httpPort", "socksPort", "reason"}, the reason in the user's words. The proxy
    /// itself runs.
    static constexpr const char *systemProxyNotSetEvent = "systemProxyNotSet";
    /// Why the system proxy was not set after a helper call with this outcome ("" for `Done`):
    /// the helper's own line where it has one, else ours.
    static QString notSetReason(HelperOutcome outcome, const QString &helperMessage);
    /// A start whose core ran but carried nothing through the node (dead, unreachable, wrong password).
    /// It claims no disconnect: on a first connect nothing was connected.
    static constexpr const char *nodeUnreachableText =
        "连接失败，无法通过此节点连网（节点无响应或连接信息有误），请切换其他节点后重试";

    /// `privileged` may be null: the install script then runs directly (Linux).
    explicit ProxyServiceHandler(HostPaths paths, std::unique_ptr<PrivilegedRunner> privileged = nullptr);

    void launch() override;
    void shutdown() override;
    ChannelReply handle(const QString &method, const QVariant &arguments) override;

    ProxyCoreRunner &runner() { return m_runner; }
    HostPreferences &preferences() { return m_preferences; }
    ProxyConfHelper &helper() { return m_helper; }

private:
    ChannelReply startVPN(const QVariant &arguments);
    ChannelReply stopVPN();
    bool isStarted() const { return m_runner.runState() == RunState::STARTED; }

    HostPaths m_paths;
    CommandRunner m_commands;
    HostPreferences m_preferences;
    std::unique_ptr<PrivilegedRunner> m_privileged;
    ProxyConfHelper m_helper;
    ProxyCoreRunner m_runner;
};

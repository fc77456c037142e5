#pragma once

#include "common/TaskKeeper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

struct Env;
struct ChannelReply;
struct ChannelEvent;

/// The app's owner of the connection: decides whether a switch connects or disconnects, builds
/// the start request from the selected node, mode and local port, asks the host over the proxy
/// channel and reports a successful connection. The connection state (`vpnIsOpen`, a switch under
/// way) lives in the session, which this service alone writes; pages and the tray follow it.
/// One per process, built by the composition root.
class ProxyService : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultSocks5Port = 10793;
    static constexpr int maxSocks5Port = 30000;
    static constexpr int disconnectDelayMs = 300;
    static constexpr int connectDelayMinMs = 500;  // inclusive
    static constexpr int connectDelayMaxMs = 1000; // exclusive
    static constexpr int restartGapMs = 10;
    static constexpr int portSaveDelayMs = 110;
    static constexpr int modeSaveDelayMs = 300;

    /// The host's event of a core or companion that ended on its own, and what the user is told.
    static constexpr const char *coreExitedEvent = "vpnExited";
    static constexpr const char *coreRestartText = "代理核心意外退出，正在重新连接…";
    static constexpr const char *coreExitedText = "代理核心意外退出，已断开连接，请重新连接";
    /// The host's event of a start whose system proxy no desktop setting could take; told once a run.
    static constexpr const char *systemProxyNotSetEvent = "systemProxyNotSet";
    /// The addresses to set by hand, and the host's reason (cut to one short paragraph) when it gave one.
    static QString systemProxyNotSetText(qint64 httpPort, qint64 socksPort, const QString &reason = {});

    /// Listens to the host's events on the proxy channel.
    explicit ProxyService(const Env &env, QObject *parent = nullptr);
    ~ProxyService() override;

    /// The local proxy runs, as the host last said.
    bool vpnIsOpen() const;
    /// For the scaffold, which stores the answer of checkVpnIsOpen().
    void setVpnIsOpen(bool open);
    /// Marks a connect or disconnect as under way (the connect button and node rows wait).
    void setSwitching(bool switching);

    /// Connects unless connected (then true at once). nullopt: no node selected, or the channel failed.
    QCoro::Task<std::optional<bool>> startProxy();
    QCoro::Task<> stopProxy();
    /// Stop, then start with the current node, mode and settings, as one switch.
    QCoro::Task<> restartProxy();
    /// Restarts (not awaited) when connected, so the new mode applies; returns `mode`.
    int setProxyMode(int mode);
    /// Stores a newly chosen mode; true when it was already selected and nothing was done.
    bool handleSettingsSetProxyMode(int mode);
    /// Asks the host whether the core runs; false when the channel fails. Does not store the answer.
    QCoro::Task<bool> checkVpnIsOpen();
    /// How many connects and disconnects were begun: an answer to checkVpnIsOpen() asked before the
    /// latest one began is older than what that switch will say.
    quint64 switchesBegun() const { return m_switchesBegun; }

    /// Toggles the connection. nullopt: no node, or the channel failed (vpnIsOpen unchanged).
    QCoro::Task<std::optional<bool>> _switchProxy();
    /// Moves the local SOCKS port after a failed start, on the view that another program holds
    /// it: by 2 (the default's neighbour once above the maximum), and on past every port whose
    /// set another program holds now, in one step.
    void _addLocalSocks5Port();

    /// Whether every local port a start on `socksPort` takes (HTTP port - 1, SOCKS, probe + 1)
    /// is free to listen on.
    using PortsFree = std::function<bool(int socksPort)>;
    /// The real check: each port can be bound on every IPv4 address (a listener on any address,
    /// loopback included, holds it).
    static bool localPortsFree(int socksPort);
    /// The first SOCKS port after `port`, in steps of 2 from the default once above the maximum,
    /// whose ports are all free; the first step when none of the next ones is.
    static int nextSocks5Port(int port, const PortsFree &portsFree);
    /// Replaces the check (tests that are not about the ports of this machine).
    void setPortCheck(PortsFree check) { m_portsFree = std::move(check); }

    /// The startVPN arguments for a node, mode and the local settings.
    static QVariantMap startArguments(const QVariantMap &node, int mode, int socks5Port, bool allowLan);
    /// The arguments as JSON for the log, the password masked.
    static QString maskedArgumentsJson(const QVariantMap &arguments);

private:
    PortsFree m_portsFree = &ProxyService::localPortsFree;
    QCoro::Task<> reportConnected(qint64 nodeId);
    QCoro::Task<> saveLater(int delayMs, QString tag, QString message);

    /// A boolean reply, else nullopt with the failure logged under `what`.
    std::optional<bool> boolReply(const ChannelReply &reply, const QString &what);

    void onChannelEvent(const ChannelEvent &event);

    const Env &m_env;
    TaskKeeper m_tasks;
    // The core was started again after it ended on its own; a second end stays disconnected until
    // the user connects anew.
    bool m_restartedAfterExit = false;
    QString m_toldNotSetReason; // the reason last told; null before the first time
    bool m_restarting = false;
    quint64 m_switchesBegun = 0;
};

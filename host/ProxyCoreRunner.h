#pragma once

#include "host/HostPaths.h"
#include "host/ProcessWatch.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <atomic>
#include <functional>

class CommandRunner;
class HostPreferences;
class ProxyConfHelper;

/// The core's run state; only STOPPED and STARTED are ever stored.
enum class RunState { STOPPED = 0, STARTING = 1, STARTED = 2, STOPPING = 3, UNKNOWN = 4 };
QString runStateName(RunState state);

/// Why the last start failed, beyond the script's exit status.
enum class StartFailure {
    none,
    noTemplate,         // the service folder has no template for the mode
    dataDirNotWritable, // the data folder is read-only or full
    anotherInstance,    // another live host on this data folder runs the core or the companion
    script,             // the start script failed for another reason (port taken, core refused)
    nodeUnreachable,    // the core ran, but nothing passed through the node (dead, wrong password)
};

/// Drives the proxy core (`tarvixlf`) and its HTTP companion (`tarvixhttp`): renders their
/// configurations from the service folder's templates, starts and stops them through the
/// scripts, checks the core's process, and has the system proxy set or cleared afterwards.
/// It keeps its own record of the processes it started and watches them: when one ends without
/// being asked, the system proxy is handed back at once, the other one is stopped, and the
/// `exitReported` callback hears of it. Runs on the channel thread only.
class ProxyCoreRunner {
public:
    static constexpr const char *coreName = "tarvixlf";
    static constexpr const char *companionName = "tarvixhttp";
    /// How long a start waits for the probe's answer through the node.
    static constexpr int probeTimeoutMs = 8000;

    ProxyCoreRunner(HostPaths paths, HostPreferences &preferences, const CommandRunner &runner,
                    ProxyConfHelper &helper);

    /// Renders "leaf_<mode>.conf.tpl" into "tarvixlf-run.conf" (atomically, mode 0600). Returns
    /// whether the content changed; `failure` tells a missing template or an unwritable folder.
    bool _writeConf(const QString &address, int port, const QString &password, const QString &sni, int mode,
                    StartFailure *failure = nullptr);
    /// Renders the companion's configuration when its marker changed; true when written.
    bool _writePrivoxyConfig();
    /// With a `probeTarget` (an http(s) address), a start counts only once a request to it went
    /// through the node; otherwise the core is stopped again and the failure is `nodeUnreachable`.
    bool startLeaf(const QString &address, int port, const QString &password, const QString &sni, int mode,
                   const QUrl &probeTarget = {});
    bool stopLeaf();
    bool checkVpnIsOpen();

    /// Once `*ending` is true (the program ends), a start's probe gives up at once; null: never.
    void setEnding(const std::atomic<bool> *ending) { m_ending = ending; }

    /// The way out: stops what this host started and hands the system proxy back when it points
    /// at us, whatever App believes runs. Does nothing when this host started nothing.
    void shutdown();

    RunState runState() const { return m_runState; }
    int lastProxyMode() const { return m_lastProxyMode; }
    StartFailure lastFailure() const { return m_lastFailure; }
    /// The argument the last start script got ("0" keeps the companion, "1" (re)starts it).
    QString lastStartArgument() const { return m_lastStartArgument; }
    /// The processes this host started and still counts as running, by name.
    QHash<QString, qint64> started() const { return m_started; }

    /// The pid of `processName` as our scripts recorded it, when that process runs and no other
    /// live host owns it; 0 otherwise. Another user's or another instance's process never counts.
    qint64 findOwn(const QString &processName) const;

    /// Told on the channel thread when a started process ended without being asked, after the
    /// clean-up: the event's details (process, pid, systemProxyHandedBack, leftoverStopped).
    std::function<void(const QVariantMap &details)> exitReported;

private:
    void onExited(const QString &name, qint64 pid);
    /// Records and watches the processes the start script left running for us.
    void adoptStarted();
    /// Sends a request to `target` through the core's probe port (always routed to the node).
    bool nodeCarriesTraffic(const QUrl &target);
    /// stopv2.sh; its exit status.
    int runStopScript();
    void handBackSystemProxy();
    bool writeData(const QString &name, const QByteArray &bytes);

    HostPaths m_paths;
    HostPreferences &m_preferences;
    const CommandRunner &m_runner;
    ProxyConfHelper &m_helper;
    RunState m_runState = RunState::STOPPED;
    int m_lastProxyMode = 0;
    StartFailure m_lastFailure = StartFailure::none;
    QString m_lastStartArgument;
    // Whether the system proxy points at our ports because of this host.
    bool m_systemProxyOurs = false;
    QHash<QString, qint64> m_started;
    ProcessWatch m_watch;
    const std::atomic<bool> *m_ending = nullptr;
};

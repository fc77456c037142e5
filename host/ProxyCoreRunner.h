#pragma once

#include "host/HostPaths.h"

#include <QString>

class CommandRunner;
class HostPreferences;
class ProxyConfHelper;

/// The core's run state; only STOPPED and STARTED are ever stored.
enum class RunState { STOPPED = 0, STARTING = 1, STARTED = 2, STOPPING = 3, UNKNOWN = 4 };
QString runStateName(RunState state);

/// Drives the proxy core (`tarvixlf`) and its HTTP companion (`tarvixhttp`): renders their
/// configurations from the service folder's templates, starts and stops them through the
/// scripts, checks the core's process, and has the system proxy set or cleared afterwards.
/// Runs on the channel thread only.
class ProxyCoreRunner {
public:
    ProxyCoreRunner(HostPaths paths, HostPreferences &preferences, const CommandRunner &runner,
                    ProxyConfHelper &helper);

    /// Renders "leaf_<mode>.conf.tpl" into "tarvixlf-run.conf" (mode 0600). Returns whether the
    /// content changed; `failed` tells a missing template or an unwritable file apart.
    bool _writeConf(const QString &address, int port, const QString &password, const QString &sni, int mode,
                    bool *failed = nullptr);
    /// Renders the companion's configuration when its marker changed; true when written.
    bool _writePrivoxyConfig();
    bool startLeaf(const QString &address, int port, const QString &password, const QString &sni, int mode);
    bool stopLeaf();
    bool checkVpnIsOpen();

    RunState runState() const { return m_runState; }
    int lastProxyMode() const { return m_lastProxyMode; }
    /// The argument the last start script got ("0" keeps the companion, "1" (re)starts it).
    QString lastStartArgument() const { return m_lastStartArgument; }

    /// The process lookups: by name, limited to the process whose pid our scripts recorded,
    /// so another user's or another instance's core is never taken for ours.
    static QString lookupCommand(const QString &processName);

private:
    HostPaths m_paths;
    HostPreferences &m_preferences;
    const CommandRunner &m_runner;
    ProxyConfHelper &m_helper;
    RunState m_runState = RunState::STOPPED;
    int m_lastProxyMode = 0;
    QString m_lastStartArgument;
};

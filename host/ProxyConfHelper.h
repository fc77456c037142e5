#pragma once

#include "host/CommandRunner.h"
#include "host/HostPaths.h"

#include <QStringList>

class HostPreferences;

/// Runs a script with the rights it needs to install the helper. On Linux the helper lives in
/// the user's data folder, so the script runs directly; a platform whose system proxy needs an
/// administrator asks for consent here.
class PrivilegedRunner {
public:
    virtual ~PrivilegedRunner() = default;
    /// True when the script ran to completion with exit status 0.
    virtual bool runScript(const QString &scriptPath) = 0;
};

/// Linux: the install script runs as the user, through bash.
class DirectPrivilegedRunner : public PrivilegedRunner {
public:
    explicit DirectPrivilegedRunner(const CommandRunner &runner)
        : m_runner(runner) {}
    bool runScript(const QString &scriptPath) override;

private:
    const CommandRunner &m_runner;
};

/// Sets and clears the system proxy through the helper tool "proxy_conf_helper" in the data
/// folder, installing it first (through "install_helper.sh") when it is missing or not version
/// "1.7.0". Its arguments come from the host preferences.
class ProxyConfHelper {
public:
    static constexpr const char *acceptedVersion = "1.7.0";

    ProxyConfHelper(HostPaths paths, const HostPreferences &preferences, const CommandRunner &runner,
                    PrivilegedRunner &privileged);
    virtual ~ProxyConfHelper() = default;

    QString helperPath() const;
    /// The helper file exists and its version is accepted (also the channel's `serviceIsReady`).
    bool isReady() const;
    bool _isVersionOk() const;
    void install();
    void callHelper(const QStringList &arguments);

    virtual void setGlobal();
    virtual void setOff();

    QStringList globalArguments() const;
    QStringList offArguments() const;
    /// Splits the exception text at white space, line breaks, "," and "、", dropping empty pieces.
    static QStringList splitExceptions(const QString &text);

private:
    QStringList commonTail() const;

    HostPaths m_paths;
    const HostPreferences &m_preferences;
    const CommandRunner &m_runner;
    PrivilegedRunner &m_privileged;
};

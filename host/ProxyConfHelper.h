#pragma once

#include "host/CommandRunner.h"
#include "host/HostPaths.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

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

/// What the last helper call did to the desktop's proxy setting, from its exit status.
enum class HelperOutcome {
    NotRun,       // no call yet
    Failed,       // the helper could not start, crashed or ended with an unknown status
    Done,         // set, or handed back
    Refused,      // a desktop refused the change, or the user's settings could not be saved first
    BadArguments, // the helper did not accept its command line
    NoDesktop,    // neither GNOME's nor KDE's proxy settings exist here
    NoSession,    // GNOME's settings need a desktop session (D-Bus session bus) and there is none
};

/// Sets and hands back the system proxy through the helper tool "proxy_conf_helper" in the data
/// folder, installing it first (through "install_helper.sh") when it is missing, not version
/// "1.7.0", or not the copy this program ships. Its arguments come from the host preferences.
/// The helper saves the desktop's own settings before its first change and puts them back on
/// "off"; the host only says what to set.
class ProxyConfHelper {
public:
    static constexpr const char *acceptedVersion = "1.7.0";

    ProxyConfHelper(HostPaths paths, const HostPreferences &preferences, const CommandRunner &runner,
                    PrivilegedRunner &privileged);
    virtual ~ProxyConfHelper() = default;

    QString helperPath() const;
    /// The helper file exists, its version is accepted and it is the shipped copy (also the
    /// channel's `serviceIsReady`). A positive answer holds while the file stays the same, so
    /// the helper is asked its version once per run, not on every start.
    bool isReady() const;
    bool _isVersionOk() const;
    void install();
    void callHelper(const QStringList &arguments);

    virtual void setGlobal();
    virtual void setOff();

    /// The outcome of the last call, and the helper's words for the user when it could not
    /// reach the desktop's setting (its standard output).
    HelperOutcome lastOutcome() const { return m_lastOutcome; }
    QString lastMessage() const { return m_lastMessage; }
    /// Forgets the last outcome, so the next one is this call's own.
    void clearOutcome() {
        m_lastOutcome = HelperOutcome::NotRun;
        m_lastMessage.clear();
    }
    static HelperOutcome outcomeOf(int exitCode);

    QStringList globalArguments() const;
    QStringList offArguments() const;
    /// Splits the exception text at white space, line breaks, "," and "、", dropping empty pieces.
    static QStringList splitExceptions(const QString &text);

private:
    /// What identifies a file's content without reading it: replaced or rewritten, it changes.
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        bool operator==(const Stamp &) const = default;
    };
    static std::optional<Stamp> stampOf(const QString &path);
    bool isShippedCopy() const;

    QStringList commonTail() const;

    HostPaths m_paths;
    const HostPreferences &m_preferences;
    const CommandRunner &m_runner;
    PrivilegedRunner &m_privileged;
    // The installed and the shipped helper as they were when the installed one last passed.
    mutable std::optional<std::pair<Stamp, std::optional<Stamp>>> m_verified;
    HelperOutcome m_lastOutcome = HelperOutcome::NotRun;
    QString m_lastMessage;
};

#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

/// What a finished child process left: its exit status (−1 when it could not start, crashed or
/// ran past the time limit) and its standard output as UTF-8 text.
struct CommandResult {
    int exitCode = -1;
    QString output;
    bool outputIsUtf8 = true;
    QString errorOutput; // only filled when standard error was piped
};

/// Runs child processes and waits for them, on the calling thread. The environment is the
/// host's own with PATH set to the system folders, plus the folders the scripts need.
class CommandRunner {
public:
    static constexpr const char *systemPath = "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";

    explicit CommandRunner(QProcessEnvironment extra = {}, int timeoutMs = 120000);
    virtual ~CommandRunner() = default;

    /// Starts the program with the arguments, standard output to a pipe, standard error
    /// inherited (or piped too when `pipeErrors`), and waits for it to end.
    virtual CommandResult run(const QString &launchPath, const QStringList &arguments = {},
                              bool pipeErrors = false) const;
    /// Runs "/bin/bash -c" with the command text after "export LANG=en_US.UTF-8" and a line break.
    CommandResult runShell(const QString &command) const;

    QProcessEnvironment environment() const;

private:
    QProcessEnvironment m_extra;
    int m_timeoutMs;
};

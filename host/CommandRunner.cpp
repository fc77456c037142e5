/*
 * Runs a child process synchronously with a rebuilt environment and turns its end into a
 * CommandResult. run() reads standard input from the null device and waits with the same limit for
 * starting and for finishing. It reads the output only after the process ended. runShell() wraps
 * run() with bash.
 */
#include "host/CommandRunner.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcCommand, "tarvix.command")

CommandRunner::CommandRunner(QProcessEnvironment extra, int timeoutMs)
    : m_extra(std::move(extra))
    , m_timeoutMs(timeoutMs) {}

QProcessEnvironment CommandRunner::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PATH is replaced, not extended, and the extra variables are inserted after it, so an extra
    // PATH overrides systemPath.
    env.insert(QStringLiteral("PATH"), QString::fromLatin1(systemPath));
    for (const QString &key : m_extra.keys())
        env.insert(key, m_extra.value(key));
    return env;
}

CommandResult CommandRunner::run(const QString &launchPath, const QStringList &arguments, bool pipeErrors) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(pipeErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(launchPath, arguments, QIODevice::ReadOnly);
    CommandResult result;
    // A failure to start, or a timeout, returns the default result: exitCode −1 and empty output.
    if (!process.waitForStarted(m_timeoutMs)) {
        qCWarning(lcCommand) << "cannot start" << launchPath << process.errorString();
        return result;
    }
    if (!process.waitForFinished(m_timeoutMs)) {
        qCWarning(lcCommand) << launchPath << "ran past" << m_timeoutMs << "ms; stopped";
        process.kill();
        process.waitForFinished(3000);
        return result;
    }
    const QByteArray out = process.readAllStandardOutput();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Invalid UTF-8 bytes still decode to replacement characters, and hasError() records that, so
    // outputIsUtf8 tells the caller whether the text is faithful.
    result.output = decoder.decode(out);
    result.outputIsUtf8 = !decoder.hasError();
    if (pipeErrors)
        result.errorOutput = QString::fromUtf8(process.readAllStandardError());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

CommandResult CommandRunner::runShell(const QString &command) const {
    return run(QStringLiteral("/bin/bash"),
               {QStringLiteral("-c"), QStringLiteral("export LANG=en_US.UTF-8\n") + command});
}

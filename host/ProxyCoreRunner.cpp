#include "host/ProxyCoreRunner.h"

#include "host/CommandRunner.h"
#include "host/HostPreferences.h"
#include "host/LanGuard.h"
#include "host/ProxyConfHelper.h"
#include "host/TemplateRenderer.h"

#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRunner, "tarvix.runner")

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QString> readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

/// Written in place, as the scripts expect, but never readable by others: the files hold the
/// node's password.
bool writePrivate(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        return false;
    if (!file.setPermissions(ownerOnly))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

std::optional<QString> digestOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return sha1Text(file.readAll());
}

} // namespace

QString runStateName(RunState state) {
    switch (state) {
    case RunState::STOPPED:
        return QStringLiteral("STOPPED");
    case RunState::STARTING:
        return QStringLiteral("STARTING");
    case RunState::STARTED:
        return QStringLiteral("STARTED");
    case RunState::STOPPING:
        return QStringLiteral("STOPPING");
    case RunState::UNKNOWN:
        return QStringLiteral("UNKNOWN");
    }
    return QStringLiteral("UNKNOWN");
}

ProxyCoreRunner::ProxyCoreRunner(HostPaths paths, HostPreferences &preferences, const CommandRunner &runner,
                                 ProxyConfHelper &helper)
    : m_paths(std::move(paths))
    , m_preferences(preferences)
    , m_runner(runner)
    , m_helper(helper) {}

QString ProxyCoreRunner::lookupCommand(const QString &processName) {
    // The data folder comes from the environment, never spliced into the command text.
    return QStringLiteral("pgrep -x -r R,S,D,T,t -F \"$TARVIX_DATA_DIR/%1.pid\" %1 2>/dev/null").arg(processName);
}

bool ProxyCoreRunner::_writeConf(const QString &address, int port, const QString &password, const QString &sni,
                                 int mode, bool *failed) {
    if (failed)
        *failed = false;
    const QString runFile = m_paths.data(QStringLiteral("tarvixlf-run.conf"));
    // An unreadable old file counts as no file: the new one is always "changed" then.
    const QString before = QFile::exists(runFile) ? digestOf(runFile).value_or(QString()) : QString();

    const QString listenAddress = m_preferences.stringValue(QStringLiteral("LocalSocks5.ListenAddress"));
    const qint64 socksPort = m_preferences.intValue(QStringLiteral("LocalSocks5.ListenPort"));
    const qint64 httpPort = m_preferences.intValue(QStringLiteral("LocalHTTP.ListenPort"));

    // Listening beyond loopback lets LAN peers in: they must not reach this machine through us.
    const bool lanAccess = !QHostAddress(listenAddress).isLoopback();
    const std::optional<QString> tpl = readText(m_paths.service(QStringLiteral("leaf_%1.conf.tpl").arg(mode)));
    std::optional<QString> rendered;
    if (tpl)
        rendered = TemplateRenderer::render(*tpl,
                                            {
                                                {QStringLiteral("address"), address},
                                                {QStringLiteral("port"), QString::number(port)},
                                                {QStringLiteral("password"), password},
                                                {QStringLiteral("sni"), sni},
                                                {QStringLiteral("socksPort"), QString::number(socksPort)},
                                                {QStringLiteral("httpPort"), QString::number(httpPort)},
                                                {QStringLiteral("lanInterface"), listenAddress},
                                                {QStringLiteral("logoutput"), m_paths.data(QStringLiteral("tarvixlf-run.log"))},
                                                {QStringLiteral("lanAccess"), lanAccess ? QStringLiteral("true") : QString()},
                                            },
                                            TemplateRenderer::Syntax::json,
                                            {
                                                {QStringLiteral("outsideLan"), LanGuard::outsideLanSources()},
                                                {QStringLiteral("thisMachine"), LanGuard::thisMachineNow()},
                                            });
    if (!rendered || !writePrivate(runFile, rendered->toUtf8())) {
        qCWarning(lcRunner) << "_writeConf - write file failed.";
        if (failed)
            *failed = true;
        return false;
    }
    const std::optional<QString> after = digestOf(runFile);
    if (after && *after == before) {
        qCInfo(lcRunner) << "_writeConf - File no change.";
        return false;
    }
    qCInfo(lcRunner) << "_writeConf - File has been changed.";
    return true;
}

bool ProxyCoreRunner::_writePrivoxyConfig() {
    const QString listenAddress = m_preferences.stringValue(QStringLiteral("LocalSocks5.ListenAddress"));
    const qint64 socksPort = m_preferences.intValue(QStringLiteral("LocalSocks5.ListenPort"));
    const qint64 httpPort = m_preferences.intValue(QStringLiteral("LocalHTTP.ListenPort"));
    const QString markerFile = m_paths.data(QStringLiteral("privoxyLastMainInfo"));
    qCInfo(lcRunner) << "_writePrivoxyConfig - privoxyLastMainInfo path: " + markerFile;

    QString lastMarker;
    if (QFile::exists(markerFile)) {
        const std::optional<QString> text = readText(markerFile);
        if (!text) {
            qCWarning(lcRunner) << "_writePrivoxyConfig - catch something err.";
            return false;
        }
        lastMarker = *text;
    }
    const QString marker = listenAddress + QString::number(socksPort) + QStringLiteral(":v1");
    if (lastMarker == marker) {
        qCInfo(lcRunner) << "_writePrivoxyConfig - conf no change: " + marker;
        return false;
    }
    if (!writePrivate(markerFile, marker.toUtf8())) {
        qCWarning(lcRunner) << "_writePrivoxyConfig - catch something err.";
        return false;
    }
    const std::optional<QString> tpl = readText(m_paths.service(QStringLiteral("privoxy.config.tpl")));
    std::optional<QString> rendered;
    if (tpl)
        rendered = TemplateRenderer::render(*tpl,
                                            {
                                                {QStringLiteral("socksPort"), QString::number(socksPort)},
                                                {QStringLiteral("httpPort"), QString::number(httpPort)},
                                                {QStringLiteral("lanInterface"), listenAddress},
                                                {QStringLiteral("logfile"), m_paths.data(QStringLiteral("tarvixhttp.log"))},
                                            },
                                            TemplateRenderer::Syntax::configLine);
    if (!rendered || !writePrivate(m_paths.data(QStringLiteral("privoxy.config")), rendered->toUtf8())) {
        // Forget the marker, so the next start tries again instead of trusting a file never written.
        QFile::remove(markerFile);
        qCWarning(lcRunner) << "_writePrivoxyConfig - catch something err.";
        return false;
    }
    qCInfo(lcRunner) << "_writePrivoxyConfig - conf has been written, lenth: " + QString::number(rendered->size());
    return true;
}

bool ProxyCoreRunner::startLeaf(const QString &address, int port, const QString &password, const QString &sni,
                                int mode) {
    bool confFailed = false;
    _writeConf(address, port, password, sni, mode, &confFailed);
    if (confFailed) {
        // Starting now would run the previous node on the previous ports and report success.
        qCWarning(lcRunner) << "Start leaf failed: no run configuration for mode" << mode;
        return false;
    }
    const bool changed = _writePrivoxyConfig();
    const CommandResult companion = m_runner.runShell(lookupCommand(QStringLiteral("tarvixhttp")));
    m_lastStartArgument = (!changed && !companion.output.trimmed().isEmpty()) ? QStringLiteral("0") : QStringLiteral("1");

    const CommandResult result = m_runner.run(m_paths.service(QStringLiteral("startv2.sh")), {m_lastStartArgument});
    if (result.exitCode != 0) {
        qCWarning(lcRunner) << "Start leaf failed: " + QString::number(result.exitCode);
        return false;
    }
    qCInfo(lcRunner) << "Start leaf succeeded.";
    m_runState = RunState::STARTED;
    if (mode != m_lastProxyMode) {
        m_lastProxyMode = mode;
        if (mode == 1 || mode == 3)
            m_helper.setGlobal();
        else
            m_helper.setOff();
    }
    return true;
}

bool ProxyCoreRunner::stopLeaf() {
    const CommandResult result = m_runner.run(m_paths.service(QStringLiteral("stopv2.sh")), {QString()});
    if (result.exitCode != 0) {
        qCWarning(lcRunner) << "Stop leaf failed: " + QString::number(result.exitCode);
        return false;
    }
    qCInfo(lcRunner) << "Stop leaf succeeded.";
    m_runState = RunState::STOPPED;
    m_lastProxyMode = 0;
    m_helper.setOff();
    return true;
}

bool ProxyCoreRunner::checkVpnIsOpen() {
    const CommandResult result = m_runner.runShell(lookupCommand(QStringLiteral("tarvixlf")));
    const QString output = result.output.trimmed();
    if (result.exitCode == 0 && !output.isEmpty()) {
        qCInfo(lcRunner) << "checkVpnIsOpen - on: " + output;
        m_runState = RunState::STARTED;
        return true;
    }
    qCInfo(lcRunner) << "checkVpnIsOpen - off: " + output;
    m_runState = RunState::STOPPED;
    return false;
}

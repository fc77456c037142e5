/*
 * Starts and stops the local proxy core and its companion through scripts in the service folder
 * and keeps the system proxy in step. startLeaf renders the core's run file and the privoxy
 * config, runs the start script, adopts the started pids into a ProcessWatch, optionally probes
 * the node, and only then asks the helper to set or clear the system proxy. stopLeaf, onExited and
 * shutdown go through runStopScript and hand the system proxy back when m_systemProxyOurs says
 * this host set it. findOwn accepts only a pid file whose process runs under the expected name and
 * is not owned by another live host.
 */
#include "host/ProxyCoreRunner.h"

#include "host/CommandRunner.h"
#include "host/HostPreferences.h"
#include "host/LanGuard.h"
#include "host/NodeProbe.h"
#include "host/PidRecord.h"
#include "host/ProxyConfHelper.h"
#include "host/TemplateRenderer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcRunner, "tarvix.runner")

namespace {

// Read and write for the owner, nothing for group or others.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QString> readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // nullopt only when the file cannot be opened; any readable content becomes text.
    return QString::fromUtf8(file.readAll());
}

/// Written whole or not at all (a full disk keeps the previous file), never readable by others:
/// the files hold the node's password.
bool writePrivate(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failure to restrict the permissions abandons the write before any byte is written.
    if (!file.setPermissions(ownerOnly))
        return false;
    file.write(bytes);
    // The write's own result is not checked: commit reports whether everything was written and
    // moved into place.
    return file.commit();
}

// The start script's exit statuses that mean more than "failed".
constexpr int scriptDataDirNotWritable = 6;
// Returned by the scripts when another live host runs the pair on this data folder; stopLeaf
// counts it as a stop.
constexpr int scriptAnotherInstance = 7;

/// The file holds exactly these bytes and nobody but its owner can read it.
bool holdsPrivately(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Any group or other bit, or a different size, counts as different, so a loosened file is
    // rewritten with owner-only rights; the size check avoids reading a file of another length.
    return file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && !(file.permissions() & others) &&
           file.readAll() == bytes;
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
    // Reached only for a value outside the named states.
    return QStringLiteral("UNKNOWN");
}

ProxyCoreRunner::ProxyCoreRunner(HostPaths paths, HostPreferences &preferences, const CommandRunner &runner,
                                 ProxyConfHelper &helper)
    : m_paths(std::move(paths))
    , m_preferences(preferences)
    , m_runner(runner)
    , m_helper(helper) {
    // The watch is the connection's context, so the connection ends with the watch.
    QObject::connect(&m_watch, &ProcessWatch::exited, &m_watch,
                     [this](const QString &name, qint64 pid) { onExited(name, pid); });
}

qint64 ProxyCoreRunner::findOwn(const QString &processName) const {
    // The pid file our scripts wrote, read here: no shell, no process lookup per call.
    const std::optional<PidRecord> record = PidRecord::read(m_paths.data(processName + QStringLiteral(".pid")));
    // Zero means no process of ours: no pid file, a pid now used by another program or a zombie,
    // or one started by another live host.
    if (!record || !record->runsAs(processName) ||
        record->ownedByAnotherLiveHost(QCoreApplication::applicationPid()))
        return 0;
    return record->pid;
}

bool ProxyCoreRunner::writeData(const QString &name, const QByteArray &bytes) {
    return writePrivate(m_paths.data(name), bytes);
}

bool ProxyCoreRunner::_writeConf(const QString &address, int port, const QString &password, const QString &sni,
                                 int mode, StartFailure *failure) {
    // The result is true only when a new file was written; false with failure none means the file
    // was already current, so callers judge by failure, not by the result.
    if (failure)
        *failure = StartFailure::none;
    const QString runFile = m_paths.data(QStringLiteral("tarvixlf-run.conf"));
    const QString listenAddress = m_preferences.stringValue(QStringLiteral("LocalSocks5.ListenAddress"));
    const qint64 socksPort = m_preferences.intValue(QStringLiteral("LocalSocks5.ListenPort"));
    const qint64 httpPort = m_preferences.intValue(QStringLiteral("LocalHTTP.ListenPort"));
    const qint64 probePort = m_preferences.intValue(QStringLiteral("PacServer.ListenPort"));

    // Listening beyond loopback lets LAN peers in: they must not reach this machine through us.
    const bool lanAccess = !QHostAddress(listenAddress).isLoopback();
    // The template is picked by mode number, e.g. mode 2 reads leaf_2.conf.tpl; a missing one
    // leaves rendered empty and ends as noTemplate.
    const std::optional<QString> tpl = readText(m_paths.service(QStringLiteral("leaf_%1.conf.tpl").arg(mode)));
    std::optional<QString> rendered;
    // The LanGuard lists are read on every render, so the same node and mode can still yield a
    // different file.
    if (tpl)
        rendered = TemplateRenderer::render(*tpl,
                                            {
                                                {QStringLiteral("address"), address},
                                                {QStringLiteral("port"), QString::number(port)},
                                                {QStringLiteral("password"), password},
                                                {QStringLiteral("sni"), sni},
                                                {QStringLiteral("socksPort"), QString::number(socksPort)},
                                                {QStringLiteral("httpPort"), QString::number(httpPort)},
                                                {QStringLiteral("probePort"), QString::number(probePort)},
                                                {QStringLiteral("lanInterface"), listenAddress},
                                                {QStringLiteral("logoutput"), m_paths.data(QStringLiteral("tarvixlf-run.log"))},
                                                {QStringLiteral("lanAccess"), lanAccess ? QStringLiteral("true") : QString()},
                                            },
                                            TemplateRenderer::Syntax::json,
                                            {
                                                {QStringLiteral("outsideLan"), LanGuard::outsideLanSources()},
                                                {QStringLiteral("thisMachine"), LanGuard::thisMachineNow()},
                                            });
    const QByteArray bytes = rendered ? rendered->toUtf8() : QByteArray();
    // A start on the node and mode of the last one renders the same file: leave it as it is (a
    // write is synced to disk, some milliseconds before the core can start). An unreadable old
    // file counts as changed.
    if (rendered && holdsPrivately(runFile, bytes)) {
        qCInfo(lcRunner) << "_writeConf - File no change.";
        return false;
    }
    // No template gives noTemplate; a rendered file that cannot be written gives
    // dataDirNotWritable.
    if (!rendered || !writeData(QStringLiteral("tarvixlf-run.conf"), bytes)) {
        qCWarning(lcRunner) << "_writeConf - write file failed.";
        if (failure)
            *failure = rendered ? StartFailure::dataDirNotWritable : StartFailure::noTemplate;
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
    // A marker that exists but cannot be read stops here, without touching privoxy.config; an
    // absent one reads as empty and forces a write.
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
    // The marker goes first; it is removed again below if the config cannot be written.
    if (!writeData(QStringLiteral("privoxyLastMainInfo"), marker.toUtf8())) {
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
    if (!rendered || !writeData(QStringLiteral("privoxy.config"), rendered->toUtf8())) {
        // Forget the marker, so the next start tries again instead of trusting a file never written.
        QFile::remove(markerFile);
        qCWarning(lcRunner) << "_writePrivoxyConfig - catch something err.";
        return false;
    }
    qCInfo(lcRunner) << "_writePrivoxyConfig - conf has been written, lenth: " + QString::number(rendered->size());
    return true;
}

bool ProxyCoreRunner::startLeaf(const QString &address, int port, const QString &password, const QString &sni,
                                int mode, const QUrl &probeTarget) {
    // Reset first, so a failure left from an earlier start is never reported for this one.
    m_lastFailure = StartFailure::none;
    _writeConf(address, port, password, sni, mode, &m_lastFailure);
    if (m_lastFailure != StartFailure::none) {
        // Starting now would run the previous node on the previous ports and report success.
        qCWarning(lcRunner) << "Start leaf failed: no run configuration for mode" << mode;
        return false;
    }
    const bool changed = _writePrivoxyConfig();
    // Argument "0" is passed only when the privoxy config is unchanged and an owned companion is
    // alive; any change or a missing companion gives "1".
    const bool companionRuns = findOwn(QLatin1String(companionName)) != 0;
    m_lastStartArgument = (!changed && companionRuns) ? QStringLiteral("0") : QStringLiteral("1");

    // The script stops the old pair itself: those ends are no news.
    m_watch.clear();
    const CommandResult result = m_runner.run(m_paths.service(QStringLiteral("startv2.sh")), {m_lastStartArgument});
    if (result.exitCode != 0) {
        qCWarning(lcRunner) << "Start leaf failed: " + QString::number(result.exitCode);
        // Example: status 6 gives dataDirNotWritable, 7 anotherInstance, any other non-zero status
        // script.
        m_lastFailure = result.exitCode == scriptDataDirNotWritable ? StartFailure::dataDirNotWritable
                        : result.exitCode == scriptAnotherInstance  ? StartFailure::anotherInstance
                                                                    : StartFailure::script;
        // What the failed script left of ours is still ours to watch (a kept companion).
        adoptStarted();
        return false;
    }
    qCInfo(lcRunner) << "Start leaf succeeded.";
    m_runState = RunState::STARTED;
    adoptStarted();
    // An empty target skips the probe, so a successful script alone counts as a start.
    if (!probeTarget.isEmpty() && !nodeCarriesTraffic(probeTarget)) {
        // The local ports accept, but nothing gets through the node: the system proxy must not point
        // at it, and the user must not read "connected".
        if (m_systemProxyOurs)
            handBackSystemProxy();
        // m_watch was cleared inside runStopScript, so this deliberate stop does not reach
        // onExited.
        if (runStopScript() != 0)
            qCWarning(lcRunner) << "stopping the core of an unreachable node failed";
        m_runState = RunState::STOPPED;
        m_lastProxyMode = 0;
        m_lastFailure = StartFailure::nodeUnreachable;
        return false;
    }
    // The helper is called only when the mode differs from the last one, so a restart on the same
    // mode leaves the system proxy alone; modes 1 and 3 set it to global, any other mode turns it
    // off.
    if (mode != m_lastProxyMode) {
        m_lastProxyMode = mode;
        if (mode == 1 || mode == 3) {
            m_helper.setGlobal();
            m_systemProxyOurs = true;
        } else {
            m_helper.setOff();
            m_systemProxyOurs = false;
        }
    }
    return true;
}

bool ProxyCoreRunner::nodeCarriesTraffic(const QUrl &target) {
    const auto probePort = quint16(m_preferences.intValue(QStringLiteral("PacServer.ListenPort")));
    // Blocks this thread for up to probeTimeoutMs; m_ending lets a shutdown cut the wait short.
    const NodeProbeOutcome outcome = probeThroughNode(probePort, target, probeTimeoutMs, m_ending);
    if (outcome.reached)
        qCInfo(lcRunner) << "probe through the node:" << outcome.detail;
    else
        qCWarning(lcRunner) << "probe through the node failed:" << outcome.detail;
    return outcome.reached;
}

void ProxyCoreRunner::adoptStarted() {
    // Rebuilt from the pid files, so it holds only processes that are ours and still running.
    m_started.clear();
    for (const char *name : {coreName, companionName}) {
        const QString process = QLatin1String(name);
        const qint64 pid = findOwn(process);
        if (pid == 0)
            continue;
        m_started.insert(process, pid);
        // An unwatched process stays in m_started, so shutdown still stops it, but its unexpected
        // end is never reported.
        if (!m_watch.watch(process, pid))
            qCWarning(lcRunner) << "started" << process << pid << "is not watched";
    }
}

int ProxyCoreRunner::runStopScript() {
    // Watching stops first, so the ends this script causes are not taken for unexpected exits.
    m_watch.clear();
    const int status = m_runner.run(m_paths.service(QStringLiteral("stopv2.sh")), {QString()}).exitCode;
    // m_started is forgotten on success and on the another-instance status; on any other failure
    // it stays, and stopLeaf adopts again what still runs.
    if (status == 0 || status == scriptAnotherInstance)
        m_started.clear();
    return status;
}

void ProxyCoreRunner::handBackSystemProxy() {
    m_helper.setOff();
    m_systemProxyOurs = false;
}

bool ProxyCoreRunner::stopLeaf() {
    const int status = runStopScript();
    if (status == scriptAnotherInstance) {
        // Another live host on this data folder runs the pair and the system proxy points at it:
        // ours is stopped, theirs and the system proxy are left alone.
        qCInfo(lcRunner) << "Stop leaf succeeded; another instance's proxy keeps running.";
        m_runState = RunState::STOPPED;
        m_lastProxyMode = 0;
        if (m_systemProxyOurs)
            handBackSystemProxy();
        return true;
    }
    if (status != 0) {
        qCWarning(lcRunner) << "Stop leaf failed: " + QString::number(status);
        adoptStarted();
        return false;
    }
    qCInfo(lcRunner) << "Stop leaf succeeded.";
    m_runState = RunState::STOPPED;
    m_lastProxyMode = 0;
    // A normal stop always asks the helper to turn the proxy off, even when this host had not set
    // it.
    handBackSystemProxy();
    return true;
}

bool ProxyCoreRunner::checkVpnIsOpen() {
    // Only the core counts: a companion running alone reads as off.
    const qint64 pid = findOwn(QLatin1String(coreName));
    if (pid != 0) {
        qCInfo(lcRunner) << "checkVpnIsOpen - on: " + QString::number(pid);
        m_runState = RunState::STARTED;
        return true;
    }
    qCInfo(lcRunner) << "checkVpnIsOpen - off: ";
    m_runState = RunState::STOPPED;
    return false;
}

void ProxyCoreRunner::onExited(const QString &name, qint64 pid) {
    qCWarning(lcRunner) << name << pid << "ended without being asked: handing the system proxy back";
    // The system proxy first: until then every program's traffic goes to a dead port (or to
    // whoever takes it next).
    const bool handedBack = m_systemProxyOurs;
    if (handedBack)
        handBackSystemProxy();
    const int status = runStopScript();
    if (status != 0)
        qCWarning(lcRunner) << "stopping what is left failed: " + QString::number(status);
    m_runState = RunState::STOPPED;
    m_lastProxyMode = 0;
    // The callback is optional; its map tells the listener which process ended and whether the
    // proxy hand-back and the stop happened.
    if (exitReported)
        exitReported({
            {QStringLiteral("process"), name},
            {QStringLiteral("pid"), pid},
            {QStringLiteral("systemProxyHandedBack"), handedBack},
            {QStringLiteral("leftoverStopped"), status == 0},
        });
}

void ProxyCoreRunner::shutdown() {
    // From here on no exit reaches onExited, even while the stop script runs.
    m_watch.clear();
    // Nothing started and no system proxy set by this host: no helper or script runs at all.
    if (m_started.isEmpty() && !m_systemProxyOurs)
        return;
    qCInfo(lcRunner) << "leaving: stopping" << m_started.keys() << "and handing the system proxy back";
    if (m_systemProxyOurs)
        handBackSystemProxy();
    // The stop script runs only when this host has started processes; handing the proxy back needs
    // none.
    if (!m_started.isEmpty() && runStopScript() != 0)
        qCWarning(lcRunner) << "leaving: the stop script failed";
    m_runState = RunState::STOPPED;
    m_lastProxyMode = 0;
}

/*
 * Answers the proxy channel's calls by dispatching the method name to the core runner or the
 * desktop helper. The constructor wires the parts in member order, each taking references to those
 * built before it: one CommandRunner carrying the script environment, the preferences, the
 * privileged runner, the helper and the core runner. It also routes the runner's unasked-exit
 * callback to a `vpnExited` report. `launch` has to run first. `startVPN` checks its map strictly,
 * stores the derived listen ports and addresses, starts the core, reports a system proxy that was
 * not set, and turns some start failures into error replies.
 */
#include "host/ProxyServiceHandler.h"

#include "host/NodeProbe.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdio>

Q_LOGGING_CATEGORY(lcDelegate, "tarvix.delegate")

namespace {

// The environment built here holds only these three variables, taken from the already resolved
// paths.
QProcessEnvironment scriptEnvironment(const HostPaths &paths) {
    // The scripts find the folders the host resolved, whatever overrides were in play.
    QProcessEnvironment env;
    env.insert(QStringLiteral("TARVIX_DATA_DIR"), paths.dataDir);
    env.insert(QStringLiteral("TARVIX_SERVICE_DIR"), paths.serviceDir);
    // The owner written into the pid files: the scripts never stop another live host's core.
    env.insert(QStringLiteral("TARVIX_OWNER_PID"), QString::number(QCoreApplication::applicationPid()));
    return env;
}

/// The result lines of the handler go to standard output.
void printResult(const char *method, bool result) {
    // Prints, for example, "startVPN is called, result: true". The flush makes the line appear at
    // once even when standard output is a pipe.
    std::printf("%s is called, result: %s\n", method, result ? "true" : "false");
    std::fflush(stdout);
}

// Any of the four integer types counts, so an integer that arrives as LongLong or UInt still
// passes where Int is expected; doubles and strings do not.
bool isInteger(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

ChannelReply badArgument(const QString &why) {
    return ChannelReply::ofError(QStringLiteral("bad-arguments"), why);
}

} // namespace

// The initializers depend on the header's member order: `m_commands` reads `m_paths`, and
// `m_helper` and `m_runner` take the members declared before them.
ProxyServiceHandler::ProxyServiceHandler(HostPaths paths, std::unique_ptr<PrivilegedRunner> privileged)
    : m_paths(std::move(paths))
    , m_commands(scriptEnvironment(m_paths))
    , m_preferences(m_paths.preferencesFile)
    , m_privileged(privileged ? std::move(privileged) : std::make_unique<DirectPrivilegedRunner>(m_commands))
    , m_helper(m_paths, m_preferences, m_commands, *m_privileged)
    , m_runner(m_paths, m_preferences, m_commands, m_helper) {
    // The lambda captures `this`; the runner is a member, so it cannot outlive the handler it
    // reports through.
    m_runner.exitReported = [this](const QVariantMap &details) { report(QLatin1String(vpnExitedEvent), details); };
}

void ProxyServiceHandler::shutdown() {
    m_runner.shutdown();
}

void ProxyServiceHandler::launch() {
    m_runner.setEnding(ending());
    // The service folder path travels in the environment, so no path is spliced into shell text.
    m_commands.runShell(QStringLiteral("\"$TARVIX_SERVICE_DIR/init.sh\""));
    m_preferences.registerDefaults(HostPreferences::defaults());
}

// Names must match exactly, so "StartVPN" gets the not-implemented reply.
ChannelReply ProxyServiceHandler::handle(const QString &method, const QVariant &arguments) {
    if (method == QLatin1String("startVPN"))
        return startVPN(arguments);
    if (method == QLatin1String("stopVPN"))
        return stopVPN();
    if (method == QLatin1String("checkVpnIsOpen"))
        return ChannelReply::ofValue(m_runner.checkVpnIsOpen());
    if (method == QLatin1String("serviceIsReady"))
        return ChannelReply::ofValue(m_helper.isReady());
    return ChannelReply::notImplemented();
}

ChannelReply ProxyServiceHandler::startVPN(const QVariant &arguments) {
    if (arguments.typeId() != QMetaType::QVariantMap)
        return badArgument(QStringLiteral("startVPN takes a map"));
    const QVariantMap map = arguments.toMap();
    struct Key {
        const char *name;
        QMetaType::Type type;
    };
    static constexpr Key keys[] = {
        {"server", QMetaType::QString},        {"port", QMetaType::Int},
        {"password", QMetaType::QString},      {"proxyMode", QMetaType::Int},
        {"socks5ProxyPort", QMetaType::Int},   {"allowLanConnect", QMetaType::Bool},
        {"sni", QMetaType::QString},
    };
    for (const Key &key : keys) {
        const QString name = QLatin1String(key.name);
        if (!map.contains(name))
            return badArgument(QStringLiteral("missing %1").arg(name));
        const QVariant v = map.value(name);
        // Int keys accept any integer type; every other key needs its exact type, so
        // `allowLanConnect` sent as the integer 1 is refused.
        const bool ok = key.type == QMetaType::Int ? isInteger(v) : v.typeId() == int(key.type);
        if (!ok)
            return badArgument(QStringLiteral("%1 has the wrong type").arg(name));
    }
    // Ports are read as 64-bit and range-checked before being narrowed to int, so a value like
    // 4294967297 is refused rather than wrapping into a valid port.
    const qint64 port = map.value(QStringLiteral("port")).toLongLong();
    const qint64 socksPort = map.value(QStringLiteral("socks5ProxyPort")).toLongLong();
    const qint64 mode = map.value(QStringLiteral("proxyMode")).toLongLong();
    if (port < 1 || port > 65535)
        return badArgument(QStringLiteral("port out of range"));
    // The HTTP port is p - 1 and the PAC port p + 1: all three must be real ports.
    if (socksPort < 2 || socksPort > 65534)
        return badArgument(QStringLiteral("socks5ProxyPort out of range"));
    if (mode < 0 || mode > 1000)
        return badArgument(QStringLiteral("proxyMode out of range"));

    // The same address serves SOCKS and HTTP; no PAC address is set here.
    const QString listen = map.value(QStringLiteral("allowLanConnect")).toBool() ? QStringLiteral("0.0.0.0")
                                                                                 : QStringLiteral("127.0.0.1");
    m_preferences.setValues({
        {QStringLiteral("LocalSocks5.ListenPort"), socksPort},
        {QStringLiteral("LocalHTTP.ListenPort"), socksPort - 1},
        {QStringLiteral("PacServer.ListenPort"), socksPort + 1},
        {QStringLiteral("LocalSocks5.ListenAddress"), listen},
        {QStringLiteral("LocalHTTP.ListenAddress"), listen},
    });

    // Optional: where the start proves that traffic passes through the node. Only an http(s)
    // address counts; anything else is refused rather than silently skipped.
    QUrl probeTarget;
    if (map.contains(QStringLiteral("probeUrl"))) {
        const QVariant value = map.value(QStringLiteral("probeUrl"));
        probeTarget = QUrl(value.toString());
        if (value.typeId() != QMetaType::QString || !isProbeTarget(probeTarget))
            return badArgument(QStringLiteral("probeUrl is not an http(s) address"));
    }

    // Cleared first so that the outcome read after the start belongs to this start alone.
    m_helper.clearOutcome();
    const bool result = m_runner.startLeaf(map.value(QStringLiteral("server")).toString(), int(port),
                                           map.value(QStringLiteral("password")).toString(),
                                           map.value(QStringLiteral("sni")).toString(), int(mode), probeTarget);
    printResult("startVPN", result);
    const HelperOutcome desktop = m_helper.lastOutcome();
    // Only the modes that set the system proxy (smart and global) have anything to tell.
    const bool setsSystemProxy = mode == 1 || mode == 3;
    // The report is sent before the reply returns, and only when the start succeeded.
    if (result && setsSystemProxy && desktop != HelperOutcome::Done)
        report(QLatin1String(systemProxyNotSetEvent),
               {{QStringLiteral("httpPort"), socksPort - 1},
                {QStringLiteral("socksPort"), socksPort},
                {QStringLiteral("reason"), notSetReason(desktop, m_helper.lastMessage())}});
    // These two are not the port's fault: App must not move the port for them.
    switch (result ? StartFailure::none : m_runner.lastFailure()) {
    case StartFailure::dataDirNotWritable:
        return ChannelReply::ofError(QStringLiteral("dataDirNotWritable"),
                                     QStringLiteral("无法写入数据目录：%1").arg(m_paths.dataDir));
    case StartFailure::nodeUnreachable:
        return ChannelReply::ofError(QStringLiteral("nodeUnreachable"), QString::fromUtf8(nodeUnreachableText));
    case StartFailure::anotherInstance:
        return ChannelReply::ofError(QStringLiteral("anotherInstanceRuns"),
                                     QStringLiteral("另一个正在运行的客户端使用同一数据目录：%1").arg(m_paths.dataDir));
    default:
        return ChannelReply::ofValue(isStarted());
    }
}

// Returns empty for `Done`. The desktop and session cases prefer the helper's own line. The other
// failing outcomes, and any value outside the enum, reach the generic line after the switch.
QString ProxyServiceHandler::notSetReason(HelperOutcome outcome, const QString &helperMessage) {
    switch (outcome) {
    case HelperOutcome::Done:
        return {};
    case HelperOutcome::NoDesktop:
    case HelperOutcome::NoSession:
        if (!helperMessage.isEmpty())
            return helperMessage;
        return QStringLiteral("未检测到可设置系统代理的桌面。");
    case HelperOutcome::Refused:
        return QStringLiteral("桌面拒绝了更改，或无法先备份你原来的代理设置（数据目录可能不可写）。");
    case HelperOutcome::BadArguments:
    case HelperOutcome::Failed:
    case HelperOutcome::NotRun:
        break;
    }
    return QStringLiteral("设置系统代理的辅助程序未能运行。");
}

// The reply is the run state, so `true` means the core still runs; `stopLeaf`'s own result is only
// printed.
ChannelReply ProxyServiceHandler::stopVPN() {
    const bool result = m_runner.stopLeaf();
    printResult("stopVPN", result);
    return ChannelReply::ofValue(isStarted());
}

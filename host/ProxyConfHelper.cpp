/*
 * Keeps the installed proxy_conf_helper current and calls it to switch the desktop's system proxy.
 * callHelper first runs install, which does nothing while isReady holds; isReady caches the file
 * stamps of the installed and shipped helper after a passing check, so the version query and byte
 * comparison run again only when either file changes. The command line comes from host preferences
 * through globalArguments or offArguments, both ending with commonTail, and the exit status is
 * mapped to a HelperOutcome kept for the caller.
 */
#include "host/ProxyConfHelper.h"

#include "host/HostPreferences.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcHelper, "tarvix.helper")

bool DirectPrivilegedRunner::runScript(const QString &scriptPath) {
    // Success is exit status 0 only; the script's output is not looked at.
    return m_runner.run(QStringLiteral("/bin/bash"), {scriptPath}).exitCode == 0;
}

ProxyConfHelper::ProxyConfHelper(HostPaths paths, const HostPreferences &preferences,
                                 const CommandRunner &runner, PrivilegedRunner &privileged)
    : m_paths(std::move(paths))
    , m_preferences(preferences)
    , m_runner(runner)
    , m_privileged(privileged) {}

QString ProxyConfHelper::helperPath() const {
    return m_paths.data(QStringLiteral("proxy_conf_helper"));
}

bool ProxyConfHelper::_isVersionOk() const {
    qCInfo(lcHelper) << "ProxyConfHelper._isVersionOk - run..";
    const CommandResult result = m_runner.run(helperPath(), {QStringLiteral("-v")});
    // Output that is not valid UTF-8 never matches.
    if (!result.outputIsUtf8)
        return false;
    QString text = result.output;
    // Only leading and trailing line breaks are stripped, so "1.7.0\n" matches while " 1.7.0" does
    // not.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    while (text.startsWith(QLatin1Char('\n')) || text.startsWith(QLatin1Char('\r')))
        text.remove(0, 1);
    return text == QLatin1String(acceptedVersion);
}

std::optional<ProxyConfHelper::Stamp> ProxyConfHelper::stampOf(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    // The metadata change time also moves when a file is replaced or its permissions change, even
    // if size and modification time are kept.
    return Stamp{info.size(), info.lastModified(), info.metadataChangeTime()};
}

bool ProxyConfHelper::isShippedCopy() const {
    // The version stays "1.7.0" across releases: an installed helper from an older release of
    // this program would never be replaced if the version were all that counted.
    QFile shipped(m_paths.service(QStringLiteral("proxy_conf_helper")));
    if (!shipped.exists())
        return true; // nothing shipped to compare with
    QFile installed(helperPath());
    // Different sizes settle it without reading; a file that cannot be opened counts as not the
    // shipped copy.
    if (shipped.size() != installed.size() || !shipped.open(QIODevice::ReadOnly) ||
        !installed.open(QIODevice::ReadOnly))
        return false;
    return shipped.readAll() == installed.readAll();
}

bool ProxyConfHelper::isReady() const {
    const std::optional<Stamp> installed = stampOf(helperPath());
    if (!installed) {
        // Dropping the cache here means a helper installed later is checked afresh.
        m_verified.reset();
        return false;
    }
    const std::optional<Stamp> shipped = stampOf(m_paths.service(QStringLiteral("proxy_conf_helper")));
    // The shipped stamp is nullopt when nothing is shipped; a new shipped file forces a re-check
    // even while the installed file is unchanged.
    if (m_verified && m_verified->first == *installed && m_verified->second == shipped)
        return true;
    m_verified.reset();
    if (!_isVersionOk() || !isShippedCopy())
        return false;
    // Only a passing check is cached, so a failing helper is checked again on every call.
    m_verified.emplace(*installed, shipped);
    return true;
}

void ProxyConfHelper::install() {
    if (isReady())
        return;
    const QString script = m_paths.service(QStringLiteral("install_helper.sh"));
    qCInfo(lcHelper) << "ProxyConfHelper.install - run install script: " + script;
    // The outcome is only logged: callHelper runs the helper next whether or not the install
    // worked.
    if (m_privileged.runScript(script))
        qCInfo(lcHelper) << "ProxyConfHelper.install - installation success";
    else
        qCWarning(lcHelper) << "ProxyConfHelper.install - installation failure";
}

void ProxyConfHelper::callHelper(const QStringList &arguments) {
    install();
    qCInfo(lcHelper) << "ProxyConfHelper.callHelper - run main app helper..";
    const CommandResult result = m_runner.run(helperPath(), arguments, true);
    if (!result.output.trimmed().isEmpty())
        qCInfo(lcHelper).noquote() << "ProxyConfHelper.callHelper - " + result.output;
    if (!result.errorOutput.trimmed().isEmpty())
        qCInfo(lcHelper).noquote() << "ProxyConfHelper.callHelper - " + result.errorOutput;
    // The start or stop goes on whatever the outcome; it is kept for whoever tells the user.
    m_lastOutcome = outcomeOf(result.exitCode);
    // Only the two outcomes that mean no reachable desktop setting keep the helper's standard
    // output as the message; every other outcome clears it.
    m_lastMessage = m_lastOutcome == HelperOutcome::NoDesktop || m_lastOutcome == HelperOutcome::NoSession
                        ? result.output.trimmed()
                        : QString();
    if (m_lastOutcome != HelperOutcome::Done)
        qCWarning(lcHelper) << "ProxyConfHelper.callHelper - exit status" << result.exitCode;
}

// Any other status, e.g. 5 or -1, maps to Failed.
HelperOutcome ProxyConfHelper::outcomeOf(int exitCode) {
    switch (exitCode) {
    case 0:
        return HelperOutcome::Done;
    case 1:
        return HelperOutcome::Refused;
    case 2:
        return HelperOutcome::BadArguments;
    case 3:
        return HelperOutcome::NoDesktop;
    case 4:
        return HelperOutcome::NoSession;
    default:
        return HelperOutcome::Failed;
    }
}

QStringList ProxyConfHelper::splitExceptions(const QString &text) {
    static const QRegularExpression separators(QStringLiteral("[\\s,\\x{3001}]"));
    return text.split(separators, Qt::SkipEmptyParts);
}

QStringList ProxyConfHelper::commonTail() const {
    QStringList args;
    const QVariant services = m_preferences.value(QStringLiteral("Proxy4NetworkServices"));
    // Services are listed only when automatic configuration is off and the preference is a list;
    // entries that are not strings are skipped.
    if (!m_preferences.boolValue(QStringLiteral("AutoConfigureNetworkServices")) &&
        (services.typeId() == QMetaType::QVariantList || services.typeId() == QMetaType::QStringList)) {
        for (const QVariant &service : services.toList())
            if (service.typeId() == QMetaType::QString)
                args << QStringLiteral("--network-service") << service.toString();
    }
    const QVariant exceptions = m_preferences.value(QStringLiteral("ProxyExceptions"));
    // Each exception becomes its own "-x" pair.
    if (exceptions.typeId() == QMetaType::QString)
        for (const QString &piece : splitExceptions(exceptions.toString()))
            args << QStringLiteral("-x") << piece;
    return args;
}

QStringList ProxyConfHelper::globalArguments() const {
    QStringList args{
        QStringLiteral("--mode"), QStringLiteral("global"), QStringLiteral("--port"),
        QString::number(quint32(m_preferences.intValue(QStringLiteral("LocalSocks5.ListenPort"))))};
    // Example: SOCKS port 1080 and HTTP on 8118 following global give "--mode global --port 1080
    // --privoxy-port 8118", then the common tail.
    if (m_preferences.boolValue(QStringLiteral("LocalHTTPOn")) &&
        m_preferences.boolValue(QStringLiteral("LocalHTTP.FollowGlobal")))
        args << QStringLiteral("--privoxy-port")
             << QString::number(quint32(m_preferences.intValue(QStringLiteral("LocalHTTP.ListenPort"))));
    return args + commonTail();
}

QStringList ProxyConfHelper::offArguments() const {
    // Off carries the same services and exceptions as global, through the same common tail.
    return QStringList{QStringLiteral("--mode"), QStringLiteral("off")} + commonTail();
}

void ProxyConfHelper::setGlobal() {
    callHelper(globalArguments());
}

void ProxyConfHelper::setOff() {
    callHelper(offArguments());
}

#include "host/ProxyConfHelper.h"

#include "host/HostPreferences.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcHelper, "tarvix.helper")

bool DirectPrivilegedRunner::runScript(const QString &scriptPath) {
    return m_runner.run(QStringLiteral("/bin/bash"), {scriptPath}).exitCode == 0;
}

ProxyConfHelper::ProxyConfHelper(HostPaths paths, const HostPreferences &preferences, const CommandRunner &runner,
                                 PrivilegedRunner &privileged)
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
    if (!result.outputIsUtf8)
        return false;
    QString text = result.output;
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    while (text.startsWith(QLatin1Char('\n')) || text.startsWith(QLatin1Char('\r')))
        text.remove(0, 1);
    return text == QLatin1String(acceptedVersion);
}

bool ProxyConfHelper::isReady() const {
    return QFileInfo(helperPath()).isFile() && _isVersionOk();
}

void ProxyConfHelper::install() {
    if (isReady())
        return;
    const QString script = m_paths.service(QStringLiteral("install_helper.sh"));
    qCInfo(lcHelper) << "ProxyConfHelper.install - run install script: " + script;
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
}

QStringList ProxyConfHelper::splitExceptions(const QString &text) {
    static const QRegularExpression separators(QStringLiteral("[\\s,\\x{3001}]"));
    return text.split(separators, Qt::SkipEmptyParts);
}

QStringList ProxyConfHelper::commonTail() const {
    QStringList args;
    const QVariant services = m_preferences.value(QStringLiteral("Proxy4NetworkServices"));
    if (!m_preferences.boolValue(QStringLiteral("AutoConfigureNetworkServices")) &&
        (services.typeId() == QMetaType::QVariantList || services.typeId() == QMetaType::QStringList)) {
        for (const QVariant &service : services.toList())
            if (service.typeId() == QMetaType::QString)
                args << QStringLiteral("--network-service") << service.toString();
    }
    const QVariant exceptions = m_preferences.value(QStringLiteral("ProxyExceptions"));
    if (exceptions.typeId() == QMetaType::QString)
        for (const QString &piece : splitExceptions(exceptions.toString()))
            args << QStringLiteral("-x") << piece;
    return args;
}

QStringList ProxyConfHelper::globalArguments() const {
    QStringList args{QStringLiteral("--mode"), QStringLiteral("global"), QStringLiteral("--port"),
                     QString::number(quint32(m_preferences.intValue(QStringLiteral("LocalSocks5.ListenPort"))))};
    if (m_preferences.boolValue(QStringLiteral("LocalHTTPOn")) &&
        m_preferences.boolValue(QStringLiteral("LocalHTTP.FollowGlobal")))
        args << QStringLiteral("--privoxy-port")
             << QString::number(quint32(m_preferences.intValue(QStringLiteral("LocalHTTP.ListenPort"))));
    return args + commonTail();
}

QStringList ProxyConfHelper::offArguments() const {
    return QStringList{QStringLiteral("--mode"), QStringLiteral("off")} + commonTail();
}

void ProxyConfHelper::setGlobal() {
    callHelper(globalArguments());
}

void ProxyConfHelper::setOff() {
    callHelper(offArguments());
}

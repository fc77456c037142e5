#include "proxy/ProxyService.h"

#include "api/Api.h"
#include "api/NodeCalls.h"
#include "common/Clock.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Random.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "data/Global.h"
#include "platform/ProxyChannel.h"
#include "proxy/ProxyMode.h"
#include "session/Session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/common/ProxyService"));
}

} // namespace

ProxyService::ProxyService(const Env &env, QObject *parent)
    : QObject(parent)
    , m_env(env) {
    if (ProxyChannel *channel = env.platform.proxyChannel) {
        QPointer<ProxyService> self(this);
        channel->setEventReceiver([self](const ChannelEvent &event) {
            if (self)
                self->onChannelEvent(event);
        });
    }
}

// The receiver holds the service weakly: a channel that outlives it reports to nobody.
ProxyService::~ProxyService() = default;

QString ProxyService::systemProxyNotSetText(qint64 httpPort, qint64 socksPort, const QString &reason) {
    QString text =
        QStringLiteral("已连接，但无法自动设置系统代理。请在系统设置中手动填写：HTTP 127.0.0.1:%1，SOCKS5 127.0.0.1:%2")
            .arg(httpPort)
            .arg(socksPort);
    QString why = reason.simplified();
    if (why.isEmpty())
        return text;
    constexpr int kMostReasonChars = 120;
    if (why.size() > kMostReasonChars)
        why = why.left(kMostReasonChars) + QStringLiteral("…");
    return text + QStringLiteral("\n原因：") + why;
}

void ProxyService::onChannelEvent(const ChannelEvent &event) {
    if (event.name == QLatin1String(systemProxyNotSetEvent)) {
        const QString reason = event.details.value(QStringLiteral("reason")).toString();
        log().log("无法设置系统代理: " + reason);
        const qint64 http = event.details.value(QStringLiteral("httpPort")).toLongLong();
        const qint64 socks = event.details.value(QStringLiteral("socksPort")).toLongLong();
        // Once a run for each reason: the connection stands, and the user knows after the first
        // time; a new reason (the folder became read-only) is news.
        if (http < 1 || http > 65535 || socks < 1 || socks > 65535)
            return;
        const QString told = reason.isNull() ? QStringLiteral("") : reason;
        if (!m_toldNotSetReason.isNull() && m_toldNotSetReason == told)
            return;
        m_toldNotSetReason = told;
        Tools::showToast(m_env.toast, systemProxyNotSetText(http, socks, reason), 6000);
        return;
    }
    if (event.name != QLatin1String(coreExitedEvent))
        return;
    log().log("代理进程意外退出: " + event.details.value(QStringLiteral("process")).toString());
    // The host has stopped what was left and handed the system proxy back: the connection is over
    // whatever the pages believed.
    const bool wasOpen = vpnIsOpen();
    setVpnIsOpen(false);
    setSwitching(false);
    if (!wasOpen)
        return;
    if (m_restartedAfterExit) {
        Tools::showToast(m_env.toast, QString::fromUtf8(coreExitedText));
        return;
    }
    // Once per connection the service starts the core again on the user's behalf, and says so.
    m_restartedAfterExit = true;
    Tools::showToast(m_env.toast, QString::fromUtf8(coreRestartText));
    m_tasks.keep([](ProxyService *p) -> QCoro::Task<> {
        QPointer<ProxyService> self(p);
        p->m_restarting = true;
        QCoro::Task<std::optional<bool>> start = p->startProxy();
        co_await start;
        if (self)
            self->m_restarting = false;
    }(this));
}

bool ProxyService::vpnIsOpen() const {
    return m_env.session && m_env.session->value().vpnIsOpen;
}

void ProxyService::setVpnIsOpen(bool open) {
    if (m_env.session)
        m_env.session->setVpnIsOpen(open);
}

void ProxyService::setSwitching(bool switching) {
    if (m_env.session)
        m_env.session->setSwitching(switching);
}

QVariantMap ProxyService::startArguments(const QVariantMap &node, int mode, int socks5Port, bool allowLan) {
    return {
        {"server", Tools::getStringValue(node, {"server_ip"})},
        {"port", Tools::getIntValue(node, {"server_port"})},
        {"password", Tools::getStringValue(node, {"password"})},
        {"sni", Tools::getStringValue(node, {"ssl_sni"})},
        {"proxyMode", mode},
        {"socks5ProxyPort", socks5Port},
        {"allowLanConnect", allowLan},
    };
}

QString ProxyService::maskedArgumentsJson(const QVariantMap &arguments) {
    QVariantMap masked = arguments;
    if (masked.contains("password"))
        masked.insert("password", QStringLiteral("******"));
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(masked)).toJson(QJsonDocument::Compact));
}

std::optional<bool> ProxyService::boolReply(const ChannelReply &reply, const QString &what) {
    if (reply.kind == ChannelReply::Kind::value && reply.value.typeId() == QMetaType::Bool)
        return reply.value.toBool();
    QString code = reply.errorCode, message = reply.errorMessage;
    if (reply.kind == ChannelReply::Kind::notImplemented) {
        code = QStringLiteral("notImplemented");
        message = QStringLiteral("no handler for the method");
    } else if (reply.kind == ChannelReply::Kind::value) {
        code = QStringLiteral("badReply");
        message = QStringLiteral("not a boolean: ") + reply.value.typeName();
    }
    log().log(what + ", code: " + code + ", message: " + message);
    return std::nullopt;
}

QCoro::Task<std::optional<bool>> ProxyService::_switchProxy() {
    if (!m_env.session)
        co_return std::nullopt;
    const SessionData session = m_env.session->value();
    const QVariantMap node = session.selectedNode();
    const qint64 nodeId = Tools::getIntValue(node, {"node_id"}, 0);
    const bool disconnecting = session.vpnIsOpen;
    // Only a connect needs a node: a running proxy whose node was dropped from the list (or
    // cleared from the local data) must still be stoppable.
    if (!disconnecting && nodeId == 0)
        co_return std::nullopt;

    setSwitching(true);
    ++m_switchesBegun;

    const int delayMs =
        disconnecting ? disconnectDelayMs : m_env.random->randInt(connectDelayMinMs, connectDelayMaxMs);
    const QVariantMap &local = session.local;
    const int mode =
        static_cast<int>(Tools::getIntValue(local, {"selectedProxyMode"}, ProxyMode::defaultMode));

    QPointer<ProxyService> self(this);
    ProxyChannel *channel = m_env.platform.proxyChannel;
    ChannelReply reply = ChannelReply::notImplemented();
    // Calls are named locals: g++ 12 may destroy temporaries of a co_await expression twice.
    QVariantMap arguments;
    bool portsTaken = false;
    if (!disconnecting) {
        qint64 port = Tools::getIntValue(local, {"socks5ProxyPort"}, defaultSocks5Port);
        // The host also takes port - 1 and port + 1; a stored value that leaves no room for them
        // cannot come from us, so the default takes its place.
        if (port < 2 || port > 65534)
            port = defaultSocks5Port;
        const bool allowLan =
            m_env.settings && m_env.settings->getNode("nodeAllowLanConnect") == QVariant(true);
        arguments = startArguments(node, mode, static_cast<int>(port), allowLan);
        // A port another program holds fails the start anyway: no need to start the pair for it.
        portsTaken = !m_portsFree(static_cast<int>(port));
        // The host proves the node carries traffic by reaching the service through it.
        const QString probeUrl = m_env.api ? m_env.api->getApiRootUrl() : QString();
        if (probeUrl.startsWith(QLatin1String("http://")) || probeUrl.startsWith(QLatin1String("https://")))
            arguments.insert(QStringLiteral("probeUrl"), probeUrl);
        log().log("调用startVPN, 参数: " + maskedArgumentsJson(arguments));
    }
    if (portsTaken) {
        log().log("本地端口已被占用: " + QString::number(arguments.value("socks5ProxyPort").toInt()));
        reply = ChannelReply::ofValue(false);
    } else if (channel) {
        const QString method = disconnecting ? QStringLiteral("stopVPN") : QStringLiteral("startVPN");
        QCoro::Task<ChannelReply> call = channel->invokeMethod(method, arguments);
        reply = co_await call;
    }
    if (!self)
        co_return std::nullopt;

    const std::optional<bool> result = boolReply(reply, QStringLiteral("调用switchProxy异常"));
    if (!result) {
        // The host's state is unknown: keep vpnIsOpen, but never leave the button spinning. A start
        // the host refused for a reason the user can act on (the data folder cannot be written,
        // another instance owns the core, nothing passes through the node) is said as the host
        // words it; the port stays.
        setSwitching(false);
        if (reply.kind == ChannelReply::Kind::error && !reply.errorMessage.isEmpty() &&
            (reply.errorCode == QLatin1String("dataDirNotWritable") ||
             reply.errorCode == QLatin1String("anotherInstanceRuns") ||
             reply.errorCode == QLatin1String("nodeUnreachable")))
            Tools::showToast(m_env.toast, reply.errorMessage, 4000);
        co_return std::nullopt;
    }
    if (!disconnecting && *result && !m_restarting)
        m_restartedAfterExit = false; // a connection of the user's own: a later exit restarts once more
    setVpnIsOpen(*result);

    log().log("调用switchProxy中，延迟检测: " + QString::number(delayMs) + "ms");
    co_await m_env.clock->sleep(delayMs);
    if (!self)
        co_return std::nullopt;
    log().log(QStringLiteral("调用switchProxy, 结果: ") + (vpnIsOpen() ? "true" : "false"));
    setSwitching(false);
    if (vpnIsOpen() && !disconnecting)
        m_tasks.keep(reportConnected(nodeId));
    // The host's answer, not the state after the delay: a stop pressed meanwhile (the scaffold may
    // end the switching mark first) must not turn a good start into a failed one.
    co_return *result;
}

QCoro::Task<> ProxyService::reportConnected(qint64 nodeId) {
    if (!m_env.api)
        co_return;
    QCoro::Task<bool> report = NodeCalls::reportConnected(*m_env.api, nodeId);
    co_await report;
}

QCoro::Task<std::optional<bool>> ProxyService::startProxy() {
    if (vpnIsOpen())
        co_return true;
    QPointer<ProxyService> self(this);
    QCoro::Task<std::optional<bool>> toggle = _switchProxy();
    const std::optional<bool> result = co_await toggle;
    if (!self)
        co_return result;
    if (result == false)
        _addLocalSocks5Port();
    co_return result;
}

QCoro::Task<> ProxyService::stopProxy() {
    if (!vpnIsOpen())
        co_return;
    QCoro::Task<std::optional<bool>> toggle = _switchProxy();
    co_await toggle;
}

QCoro::Task<> ProxyService::restartProxy() {
    QPointer<ProxyService> self(this);
    setSwitching(true);
    QCoro::Task<> stop = stopProxy();
    co_await stop;
    if (!self)
        co_return;
    co_await m_env.clock->sleep(restartGapMs);
    if (!self)
        co_return;
    QCoro::Task<std::optional<bool>> start = startProxy();
    co_await start;
    if (!self)
        co_return;
    co_await m_env.clock->sleep(2 * restartGapMs);
    if (!self)
        co_return;
    setSwitching(false);
}

int ProxyService::setProxyMode(int mode) {
    if (vpnIsOpen())
        m_tasks.keep(restartProxy()); // not awaited: the caller's page updates at once
    return mode;
}

bool ProxyService::handleSettingsSetProxyMode(int mode) {
    if (!m_env.session)
        return true;
    const QVariantMap &local = m_env.session->value().local;
    if (Tools::keyExists(local, {"selectedProxyMode"}) &&
        Tools::getIntValue(local, {"selectedProxyMode"}, -1) == mode)
        return true;
    m_env.session->setLocal(QStringLiteral("selectedProxyMode"), mode);
    m_tasks.keep(saveLater(modeSaveDelayMs, QStringLiteral("/node/settings/effect"),
                           QStringLiteral("选择代理模式，保存: ") + QString::number(mode)));
    setProxyMode(mode);
    return false;
}

QCoro::Task<bool> ProxyService::checkVpnIsOpen() {
    ProxyChannel *channel = m_env.platform.proxyChannel;
    QPointer<ProxyService> self(this);
    ChannelReply reply = ChannelReply::notImplemented();
    if (channel) {
        const QString method = QStringLiteral("checkVpnIsOpen");
        QCoro::Task<ChannelReply> call = channel->invokeMethod(method, {});
        reply = co_await call;
    }
    if (!self)
        co_return false;
    const std::optional<bool> open = boolReply(reply, QStringLiteral("调用checkVpnIsOpen异常"));
    if (!open)
        co_return false;
    log().log(QStringLiteral("调用checkVpnIsOpen, 结果: ") + (*open ? "true" : "false"));
    co_return *open;
}

void ProxyService::_addLocalSocks5Port() {
    if (!m_env.session)
        return;
    qint64 port = Tools::getIntValue(m_env.session->value().local, {"socks5ProxyPort"}, defaultSocks5Port);
    if (port < 2 || port > maxSocks5Port)
        port = maxSocks5Port + 1; // the step starts again from the default
    const qint64 next = nextSocks5Port(static_cast<int>(port), m_portsFree);
    m_env.session->setLocal(QStringLiteral("socks5ProxyPort"), next);
    Tools::showToast(m_env.toast, "连接失败，已递增socks5端口至" + QString::number(next) + "，请重试");
    m_tasks.keep(saveLater(portSaveDelayMs, QStringLiteral("/common/ProxyService"),
                           "连接失败时自动加socks5端口号，当前" + QString::number(next)));
}

bool ProxyService::localPortsFree(int socksPort) {
    for (int port = socksPort - 1; port <= socksPort + 1; ++port) {
        QTcpServer probe;
        if (port < 1 || port > 65535 || !probe.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port)))
            return false;
    }
    return true;
}

int ProxyService::nextSocks5Port(int port, const PortsFree &portsFree) {
    // Far more sets than any machine holds; past them the plain step stands and the host decides.
    constexpr int candidates = 64;
    const auto step = [](int p) { return (p > maxSocks5Port ? defaultSocks5Port : p) + 2; };
    int candidate = port;
    for (int i = 0; i < candidates; ++i) {
        candidate = step(candidate);
        if (portsFree(candidate))
            return candidate;
    }
    return step(port);
}

QCoro::Task<> ProxyService::saveLater(int delayMs, QString tag, QString message) {
    QPointer<ProxyService> self(this);
    co_await m_env.clock->sleep(delayMs);
    if (!self || !m_env.global)
        co_return;
    Logger::of(tag).log(message);
    if (!m_env.global->save())
        log().log("本地数据保存失败");
}

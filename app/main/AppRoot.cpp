#include "main/AppRoot.h"

#include "common/Api.h"
#include "common/Clock.h"
#include "common/CloudApi.h"
#include "common/Global.h"
#include "common/LinuxClientInfo.h"
#include "common/Network.h"
#include "common/ProxyService.h"
#include "common/desktop/DesktopTrayMenu.h"
#include "common/Tools.h"
#include "common/Random.h"
#include "common/Settings.h"
#include "qml_plugins.h"

#include <QQmlEngine>
#include <QQuickView>

AppRoot::AppRoot(Platform platform, QObject *parent)
    : QObject(parent)
    , m_broadcaster(std::make_unique<Broadcaster>())
    , m_clock(std::make_unique<Clock>())
    , m_random(std::make_unique<Random>()) {
    m_env.platform = platform;
    m_env.broadcaster = m_broadcaster.get();
    m_env.clock = m_clock.get();
    m_env.random = m_random.get();
    if (platform.preferences) {
        m_settings = std::make_unique<Settings>(*platform.preferences);
        m_env.settings = m_settings.get();
    }

    // The service client. Global and Api reach each other (and the settings) through the Env.
    Settings *settings = m_settings.get();
    m_clientInfo = std::make_unique<LinuxClientInfo>(
        platform, LinuxClientInfo::Options{.globalInitTime = [settings] {
            return settings ? Tools::getIntValue(settings->getSystem(), {QStringLiteral("globalInitTime")}) : 0;
        }});
    m_global = std::make_unique<Global>(m_env);
    m_api = std::make_unique<Api>(m_env);
    m_cloudApi = std::make_unique<CloudApi>(m_env);
    m_env.clientInfo = m_clientInfo.get();
    m_env.global = m_global.get();
    m_env.api = m_api.get();
    m_env.cloudApi = m_cloudApi.get();

    // Proxy control: the connection, the latency figures and the tray menu.
    m_proxy = std::make_unique<ProxyService>(m_env);
    m_network = std::make_unique<Network>(*m_random, m_proxy.get());
    m_trayMenu = std::make_unique<DesktopTrayMenu>(m_env);
    m_env.proxy = m_proxy.get();
    m_env.network = m_network.get();
    m_env.trayMenu = m_trayMenu.get();
    ProxyService *proxy = m_proxy.get();
    m_api->vpnIsOpen = [proxy] { return proxy->vpnIsOpen(); };
    connect(m_global.get(), &Global::globalDataApplied, m_trayMenu.get(), &DesktopTrayMenu::updateTrayMenu);
}

AppRoot::~AppRoot() = default;

void AppRoot::prepareEngine(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
}

void AppRoot::attach(QQuickView *view) {
    prepareEngine(*view->engine());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/Pomarel/Main/Main.qml")));
}

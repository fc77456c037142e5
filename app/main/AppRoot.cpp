#include "main/AppRoot.h"

#include "api/Api.h"
#include "common/Clock.h"
#include "api/CloudApi.h"
#include "data/Global.h"
#include "api/LinuxClientInfo.h"
#include "proxy/Network.h"
#include "proxy/ProxyService.h"
#include "common/Random.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "desktop/DesktopTrayMenu.h"
#include "ui/Adapt.h"
#include "ui/OverlayModels.h"
#include "ui/RemoteImages.h"
#include "ui/ThemeManager.h"
#include "ui/UiKit.h"
#include "widgets/home/splash/SplashPage.h"
#include "widgets/home/splash/SplashPicture.h"
#include "main/MyAppPage.h"
#include "main/RouteTable.h"
#include "qml_plugins.h"
#include "routers/Navigator.h"
#include "routers/Router.h"
#include "session/Session.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QStandardPaths>
#include <QTimer>

AppRoot::AppRoot(Platform platform, QObject *parent)
    : QObject(parent)
    , m_broadcaster(std::make_unique<Broadcaster>())
    , m_clock(std::make_unique<Clock>())
    , m_random(std::make_unique<Random>())
    , m_session(std::make_unique<Session>()) {
    m_env.platform = platform;
    m_env.session = m_session.get();
    m_env.quit = [] { QCoreApplication::exit(0); };
    m_env.broadcaster = m_broadcaster.get();
    m_env.clock = m_clock.get();
    m_env.random = m_random.get();
    if (platform.preferences) {
        m_settings = std::make_unique<Settings>(*platform.preferences);
        m_env.settings = m_settings.get();
    }

    // The service client. Global loads, saves and refreshes the session; Api and CloudApi read and
    // update its addresses there.
    Settings *settings = m_settings.get();
    m_clientInfo = std::make_unique<LinuxClientInfo>(
        platform, LinuxClientInfo::Options{.globalInitTime = [settings] {
            return settings ? Tools::getIntValue(settings->getSystem(), {QStringLiteral("globalInitTime")})
                            : 0;
        }});
    m_global = std::make_unique<Global>(m_env);
    m_api = std::make_unique<Api>(m_env);
    m_cloudApi = std::make_unique<CloudApi>(m_env);
    m_env.clientInfo = m_clientInfo.get();
    m_env.global = m_global.get();
    m_env.api = m_api.get();
    m_env.cloudApi = m_cloudApi.get();
    // A change whose answer never came may have been made: show what the service now says.
    m_api->outcomeUnknown = [global = m_global.get()] { global->refreshInBackground(); };

    // Proxy control: the connection, the latency figures and the tray menu.
    m_proxy = std::make_unique<ProxyService>(m_env);
    m_network = std::make_unique<Network>(*m_random, m_proxy.get());
    m_trayMenu = std::make_unique<DesktopTrayMenu>(m_env);
    m_env.proxy = m_proxy.get();
    m_env.network = m_network.get();
    m_env.trayMenu = m_trayMenu.get();

    // The UI kit: theme, screen metrics and the overlays that effects await.
    m_theme = new ThemeManager(platform.preferences, m_session.get());
    m_adapt = new Adapt;
    m_toast = new ToastModel;
    m_dialogs = new DialogModel(platform.clipboard, m_toast);
    m_loading = new LoadingModel;
    m_uiKit = new UiKit(m_theme, m_adapt, m_toast, m_dialogs, m_loading, this);
    for (QObject *part : std::initializer_list<QObject *>{m_theme, m_adapt, m_toast, m_dialogs, m_loading})
        part->setParent(m_uiKit);
    m_env.toast = m_toast;
    m_env.dialogs = m_dialogs;
    m_env.loading = m_loading;
    m_env.theme = m_theme;

    // Routes and the page stack.
    m_router = std::make_unique<Router>();
    Routes::configureRoutes(*m_router);
    m_navigator = std::make_unique<Navigator>(m_env, *m_router);
    m_env.navigator = m_navigator.get();

    m_myApp = std::make_unique<MyAppPage>(m_env, *m_adapt);

    Navigator *navigator = m_navigator.get();
    // A dialog stays with the pages it was opened over: pages pushed later cover it.
    DialogModel *dialogs = m_dialogs;
    QObject::connect(navigator, &Navigator::changed, dialogs,
                     [navigator, dialogs] { dialogs->setPageDepth(navigator->depth()); });
    m_trayMenu->openRoute = [navigator](const QString &path) { navigator->jump(path); };
}

AppRoot::~AppRoot() {
    // The views go first (they read the pages' stores), then the pages, which hold the Env.
    if (m_view)
        m_view->setSource(QUrl());
    m_navigator.reset();
    m_env.navigator = nullptr;
}

void AppRoot::prepareEngine(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    RemoteImageProvider::install(
        engine, QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
}

void AppRoot::applyFonts() {
    QFont font = QGuiApplication::font();
    // CJK first, then the colour emoji some service texts begin with; the emoji font comes last
    // because it also carries digits and '#', which must keep the text font's shapes.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Color Emoji")});
    QGuiApplication::setFont(font);
}

void AppRoot::leave() {
    QCoro::Task<> out = m_trayMenu->handleTrayMenuItemClick(TrayMenuItem{.kind = TrayMenuItem::Kind::normal,
                                                                         .key = QStringLiteral("exit_app"),
                                                                         .label = QStringLiteral("退出")});
    Q_UNUSED(out);
}

void AppRoot::attach(QQuickView *view) {
    m_view = view;
    applyFonts();
    m_myApp->attach(view);
    // The global data loads alongside the rest of the start-up, from right after the first frame
    // (200 ms at the latest): the splash shows at once and waits for the answer anyway.
    const auto startGlobal = [this] {
        if (!m_globalInit)
            m_globalInit.emplace(m_global->init());
    };
    connect(view, &QQuickWindow::frameSwapped, this, startGlobal, Qt::SingleShotConnection);
    QTimer::singleShot(globalInitLatestMs, this, startGlobal);
    // The stored theme is in force before the first frame.
    m_theme->init();
    // The splash picture decodes on a worker meanwhile; the first frame shows it.
    SplashPictureProvider::install(*view->engine())
        ->preload(SplashStore::imageName(m_theme->isDark()), view->devicePixelRatio());
    m_myApp->setupWindow();

    prepareEngine(*view->engine());
    UiKit::install(*view->engine(), m_uiKit);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setInitialProperties(
        {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(m_navigator.get())}});
    view->setSource(QUrl(QStringLiteral("qrc:/Pomarel/Main/Main.qml")));
    m_navigator->start(QStringLiteral("/"));
}

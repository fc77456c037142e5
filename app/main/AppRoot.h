#pragma once

#include "common/Env.h"
#include "framework/Broadcaster.h"
#include "platform/Platform.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickView>
#include <memory>
#include <optional>

// The services themselves are declared with Env.
class QQmlEngine;
class Adapt;
class DialogModel;
class LoadingModel;
class MyAppPage;
class Router;
class ToastModel;
class UiKit;

/// The composition root: builds every service of App once from the platform the host hands over,
/// and wires them into the Env that pages receive. Nothing else creates services.
class AppRoot : public QObject {
    Q_OBJECT
public:
    static constexpr int globalInitLatestMs = 200;

    explicit AppRoot(Platform platform, QObject *parent = nullptr);
    ~AppRoot() override;

    /// Runs the start-up into the host's window: theme, window set-up, root view, first page.
    void attach(QQuickView *view);
    /// The program's way out when the system asks it to end: the same as the tray's "退出" (the
    /// proxy stops and the system proxy is handed back, then the process ends).
    void leave();
    const Env &env() const { return m_env; }
    UiKit *uiKit() const { return m_uiKit; }
    MyAppPage *myApp() const { return m_myApp.get(); }

    /// Makes the QML modules of every area known to an engine (the view's, or a test's); an
    /// engine without the root's UI kit gets a kit of its own (see UiKit).
    static void prepareEngine(QQmlEngine &engine);
    /// The font families of every text: the CJK fonts the program ships with on Linux.
    static void applyFonts();

private:
    Env m_env;
    std::unique_ptr<Broadcaster> m_broadcaster;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Random> m_random;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<Session> m_session;
    // The UI kit's services; the kit object owns them (QObject children).
    ThemeManager *m_theme = nullptr;
    Adapt *m_adapt = nullptr;
    ToastModel *m_toast = nullptr;
    DialogModel *m_dialogs = nullptr;
    LoadingModel *m_loading = nullptr;
    UiKit *m_uiKit = nullptr;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<MyAppPage> m_myApp;
    QPointer<QQuickView> m_view;
    std::optional<QCoro::Task<bool>> m_globalInit;
    std::unique_ptr<ClientInfo> m_clientInfo;
    std::unique_ptr<Global> m_global;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<CloudApi> m_cloudApi;
    std::unique_ptr<ProxyService> m_proxy;
    std::unique_ptr<Network> m_network;
    std::unique_ptr<DesktopTrayMenu> m_trayMenu;
};

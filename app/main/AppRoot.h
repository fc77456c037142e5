#pragma once

#include "framework/Broadcaster.h"
#include "framework/Env.h"
#include "platform/Platform.h"

#include <QObject>
#include <memory>

class QQmlEngine;
class QQuickView;
class Clock;
class Random;
class Settings;
class Global;
class Api;
class CloudApi;
class ClientInfo;
class ProxyService;
class Network;
class DesktopTrayMenu;

/// The composition root: builds every service of App once from the platform the host hands over,
/// and wires them into the Env that pages receive. Nothing else creates services.
class AppRoot : public QObject {
    Q_OBJECT
public:
    explicit AppRoot(Platform platform, QObject *parent = nullptr);
    ~AppRoot() override;

    /// Loads the root view into the host's window.
    void attach(QQuickView *view);
    const Env &env() const { return m_env; }

    /// Makes the QML modules of every area known to an engine (the view's, or a test's).
    static void prepareEngine(QQmlEngine &engine);

private:
    Env m_env;
    std::unique_ptr<Broadcaster> m_broadcaster;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Random> m_random;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ClientInfo> m_clientInfo;
    std::unique_ptr<Global> m_global;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<CloudApi> m_cloudApi;
    std::unique_ptr<ProxyService> m_proxy;
    std::unique_ptr<Network> m_network;
    std::unique_ptr<DesktopTrayMenu> m_trayMenu;
};

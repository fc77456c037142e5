#include "ProxyTestWorld.h"

#include <QCoreApplication>

ProxyWorld::ProxyWorld() {
    env.platform.proxyChannel = &channel;
    global = std::make_unique<Global>(env);
    env.global = global.get();
    proxy = std::make_unique<ProxyService>(env);
    env.proxy = proxy.get();
    proxy->updateMainUiActions = {Action(StandInNodeAction::updateMainUI)};
    trayMenu = std::make_unique<DesktopTrayMenu>(env);
    trayMenu->quit = [this] { ++quits; };
    env.trayMenu = trayMenu.get();

    scaffold = std::make_unique<RecordingPage>(env);
    scaffold->start();
    global->scaffoldContext = scaffold.get();
    nodePage = std::make_unique<RecordingPage>(env);
    nodePage->start();
}

ProxyWorld::~ProxyWorld() {
    nodePage->dispose();
    scaffold->dispose();
}

void ProxyWorld::selectNode(qint64 id, const QString &name) {
    global->localData.insert("selectedNode", QVariantMap{
                                                 {"node_id", id},
                                                 {"name", name},
                                                 {"server_ip", "203.0.113.7"},
                                                 {"server_port", 443},
                                                 {"password", "s3cret-pw"},
                                                 {"ssl_sni", "node.example"},
                                             });
}

void ProxyWorld::loadGlobalData(qint64 unread) {
    global->countUnreadMessage = unread;
}

int ProxyWorld::updateMainUiBroadcasts() const {
    int n = 0;
    for (const Action &a : nodePage->actions)
        n += a.is(StandInNodeAction::updateMainUI);
    return n;
}

bool ProxyWorld::runClockUntil(const std::function<bool()> &done, int stepMs) {
    for (int elapsed = 0; elapsed <= 60'000; elapsed += stepMs) {
        // Channel replies come through zero-time timers: give them a few turns of the loop.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (done())
            return true;
        clock.advance(stepMs);
    }
    return done();
}

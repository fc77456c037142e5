/*
 * Builds the proxy test world, a scripted channel, Global, ProxyService and the tray menu wired
 * into one env, plus two recording pages that stand in for the scaffold and the node page. The
 * order matters: env.global must exist before ProxyService is built. Tests use selectNode and
 * loadGlobalData to set up the session, switchEndsSeen to count finished switches, and
 * runClockUntil to drive the fake clock.
 */
#include "ProxyTestWorld.h"

#include <QCoreApplication>

ProxyWorld::ProxyWorld() {
    channel.scriptedOnly = true;
    env.platform.proxyChannel = &channel;
    global = std::make_unique<Global>(env);
    env.global = global.get();
    proxy = std::make_unique<ProxyService>(env);
    // This machine's ports are shared with whatever else runs here: only the test about them looks.
    proxy->setPortCheck([](int) { return true; });
    env.proxy = proxy.get();
    trayMenu = std::make_unique<DesktopTrayMenu>(env);
    // Quitting from the tray is only counted, so a test can check it without the program exiting.
    trayMenu->quit = [this] { ++quits; };
    env.trayMenu = trayMenu.get();

    // Both recording pages are started here and disposed of in reverse order in the destructor.
    scaffold = std::make_unique<RecordingPage>(env);
    scaffold->start();
    nodePage = std::make_unique<RecordingPage>(env);
    nodePage->start();
}

ProxyWorld::~ProxyWorld() {
    nodePage->dispose();
    scaffold->dispose();
}

void ProxyWorld::selectNode(qint64 id, const QString &name) {
    global->setLocal("selectedNode", QVariantMap{
                                         {"node_id", id},
                                         {"name", name},
                                         {"server_ip", "203.0.113.7"},
                                         {"server_port", 443},
                                         {"password", "s3cret-pw"},
                                         {"ssl_sni", "node.example"},
                                     });
}

void ProxyWorld::loadGlobalData(qint64 unread) {
    session.setUnread(unread, QVariant());
}

// Counts the places where one recorded session says switching and the next does not. For example,
// the flags true, false, true, false give 2.
int ProxyWorld::switchEndsSeen() const {
    int n = 0;
    bool switching = false;
    for (const SessionData &s : nodePage->sessions()) {
        n += switching && !s.switching;
        switching = s.switching;
    }
    return n;
}

// Runs at most 60 000 simulated ms: 6001 steps of 10 ms by default, then one last check.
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

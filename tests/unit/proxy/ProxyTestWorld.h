#pragma once

#include "data/Global.h"
#include "proxy/Network.h"
#include "proxy/ProxyService.h"
#include "desktop/DesktopTrayMenu.h"
#include "support/FakeProxyChannel.h"
#include "support/Recording.h"
#include "support/Tasks.h"
#include "support/TestWorld.h"

#include <QCoroTask>
#include <memory>
#include <optional>

/// The test world with the proxy control services built on it: a scripted channel, a stand-in
/// scaffold and a stand-in node page that record what reaches them.
struct ProxyWorld : TestWorld {
    ProxyWorld();
    ~ProxyWorld();

    /// Selects a node in the local data.
    void selectNode(qint64 id, const QString &name = "香港 01");
    /// Marks the first global data as loaded (the tray shows the full menu from then on).
    void loadGlobalData(qint64 unread = 0);
    /// How often the node page saw a switch end with the connection as the host left it.
    int switchEndsSeen() const;
    /// Lets queued work run and moves the clock on in small steps until `done()`.
    bool runClockUntil(const std::function<bool()> &done, int stepMs = 10);

    FakeProxyChannel channel;
    std::unique_ptr<Global> global;
    std::unique_ptr<ProxyService> proxy;
    std::unique_ptr<DesktopTrayMenu> trayMenu;
    std::unique_ptr<RecordingPage> scaffold;
    std::unique_ptr<RecordingPage> nodePage;
    int quits = 0;
};

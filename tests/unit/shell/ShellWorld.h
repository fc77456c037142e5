#pragma once

#include "data/Global.h"
#include "proxy/ProxyService.h"
#include "common/Settings.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "main/RouteTable.h"
#include "routers/Navigator.h"
#include "routers/Router.h"
#include "support/FakeProxyChannel.h"
#include "support/TestWorld.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"

#include <QStringList>

/// A page with nothing of its own, for routes the tests only need to reach.
struct BlankState {
    bool operator==(const BlankState &) const = default;
};
inline RoutePage blankPage(const Env &env, const RouteParams &) {
    auto page =
        std::make_unique<Page<BlankState>>(env, BlankState{}, Reducer<BlankState>(), Effect<BlankState>());
    auto *store = new PageStore(page.get(), page.get());
    return {std::move(page), store, QUrl(QStringLiteral("qrc:/blank"))};
}

/// A test world with the real global data, proxy service, routes and navigator of the shell; the
/// host is a HostChannel, time a ManualClock, dialogs and toasts the recording fakes.
struct ShellWorld : TestWorld {
    ShellWorld() {
        env.platform.proxyChannel = &channel;
        env.global = &global;
        env.proxy = &proxy;
        env.navigator = &nav;
        Routes::configureRoutes(router);
        router.define(QStringLiteral("/product/home"), &blankPage);
        env.quit = [this] { ++quits; };
        // The scripted host starts nothing: this machine's ports are not the test's to look at.
        proxy.setPortCheck([](int) { return true; });
        // Connecting at start is on by default; the tests that want it say so.
        settings->setNode(QStringLiteral("nodeAutoConnectOnOpen"), false);
    }

    /// Runs the event loop until the channel's replies are in (the clock stands still meanwhile).
    void settle() {
        waitUntil([] { return false; }, 30);
    }
    /// Moves the clock in steps so that replies arriving between ticks are taken in.
    void advance(qint64 ms, qint64 step = 100) {
        for (qint64 done = 0; done < ms; done += step) {
            clock.advance(std::min(step, ms - done));
            settle();
        }
    }
    HomeScaffoldPage *scaffold() const { return dynamic_cast<HomeScaffoldPage *>(nav.top()); }

    /// A published group with one node of each given connect status (ids 1, 2, …).
    void publishNodes(const QStringList &statuses, double flowCalcRate = 1.5) {
        QVariantList nodes;
        for (int i = 0; i < statuses.size(); ++i)
            nodes << QVariantMap{{"node_id", i + 1},
                                 {"name", QStringLiteral("节点%1").arg(i + 1)},
                                 {"connect_status", statuses[i]},
                                 {"flow_calc_rate", flowCalcRate}};
        global.session().update([&](SessionData &d) {
            d.nodeGroups = {QVariantMap{{"name", "亚洲"}, {"node_list", nodes}}};
        });
    }
    void selectNode(int id) {
        for (const QVariant &n : global.nodeGroupList().first().toMap().value("node_list").toList())
            if (n.toMap().value("node_id").toInt() == id)
                global.setLocal("selectedNode", n.toMap());
    }
    void setUser(const QVariantMap &user) { global.setLocal("user", user); }

    FakeProxyChannel channel;
    Global global{env};
    ProxyService proxy{env};
    Router router;
    Navigator nav{env, router};
    int quits = 0;
};

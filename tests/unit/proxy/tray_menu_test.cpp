/*
 * Tests the desktop tray menu in two layers. The static builders `initialMenu` and `buildMenu` are
 * checked by comparing the item lists they return, where an item's key, label, kind, disabled and
 * checked flags come from the proxy state and local data passed in. Behaviour is then driven
 * through a `ProxyWorld` fixture: each test emits the tray host's signals (left or right press,
 * item clicked) and inspects the menu last handed to the host, the recorded host-channel calls,
 * the window and the manual clock. Connect, disconnect and exit run asynchronously, so those tests
 * step the clock until the expected menu or quit shows up.
 */
#include "ProxyTestWorld.h"
#include "common/Settings.h"

#include <QCoreApplication>
#include <QIcon>
#include <gtest/gtest.h>

namespace {

using Kind = TrayMenuItem::Kind;

// Separators carry no usable key, so they are skipped. Returns a pointer into `menu`, or nullptr
// when no item has the key; callers that may see a missing item check with `ASSERT_TRUE` before
// dereferencing.
const TrayMenuItem *find(const QList<TrayMenuItem> &menu, const QString &key) {
    for (const TrayMenuItem &item : menu)
        if (item.kind != Kind::separator && item.key == key)
            return &item;
    return nullptr;
}

// Flattens a menu into its keys with each separator as "-", so order and separator placement are
// compared in one assertion, e.g. the start-up menu gives {"loading", "-", "reset_data",
// "exit_app"}.
QStringList keys(const QList<TrayMenuItem> &menu) {
    QStringList out;
    for (const TrayMenuItem &item : menu)
        out << (item.kind == Kind::separator ? QStringLiteral("-") : item.key);
    return out;
}

// Tick states in the order modes 1, 3, 4; the menu holds no item for a mode 2.
QList<bool> modeChecks(const QList<TrayMenuItem> &menu) {
    return {find(menu, "switch_mode_1")->checked, find(menu, "switch_mode_3")->checked,
            find(menu, "switch_mode_4")->checked};
}

TEST(TrayMenuBuild, StartUpMenu) {
    const auto menu = DesktopTrayMenu::initialMenu();
    EXPECT_EQ(keys(menu), (QStringList{"loading", "-", "reset_data", "exit_app"}));
    EXPECT_EQ(menu[0].label, "初始化中");
    EXPECT_TRUE(menu[0].disabled);
    EXPECT_EQ(menu[2].label, "异常修复");
    EXPECT_EQ(menu[3].label, "退出");
}

// A default-constructed argument means the proxy is off, with empty local data, no unread messages
// and no image-text data.
TEST(TrayMenuBuild, FreshStateShowsPlaceholders) {
    const auto menu = DesktopTrayMenu::buildMenu({});
    EXPECT_EQ(keys(menu), (QStringList{"connect_status", "toggle_proxy", "-", "current_node", "switch_mode_1",
                                       "switch_mode_3", "switch_mode_4", "-", "account_email", "account_flow",
                                       "account_vip_time", "sync_time", "-", "show_window", "exit_app"}));
    const QList<QPair<QString, QString>> labels{
        {"connect_status", "Pomarel：已断开"},
        {"toggle_proxy", "点击连接"},
        {"current_node", "节点：未选择"},
        {"switch_mode_1", "智能代理(推荐)"},
        {"switch_mode_3", "全局代理"},
        {"switch_mode_4", "手动代理"},
        {"account_email", "邮箱：加载中"},
        {"account_flow", "流量信息：加载中"},
        {"account_vip_time", "套餐信息：加载中"},
        {"sync_time", "同步时间：加载中"},
        {"show_window", "显示主界面"},
        {"exit_app", "退出"},
    };
    for (const auto &[key, label] : labels)
        EXPECT_EQ(find(menu, key)->label, label) << key.toStdString();
    // No node: connecting is offered but disabled. No mode stored: nothing ticked.
    EXPECT_TRUE(find(menu, "toggle_proxy")->disabled);
    EXPECT_EQ(modeChecks(menu), (QList<bool>{false, false, false}));
    // Information lines are disabled, while the account lines stay enabled because clicking them
    // opens the window (see `LeftPressAndWindowItemsShowTheWindow`).
    for (const char *key : {"connect_status", "current_node", "sync_time"})
        EXPECT_TRUE(find(menu, key)->disabled) << key;
    for (const char *key : {"account_email", "account_flow", "account_vip_time", "show_window", "exit_app"})
        EXPECT_FALSE(find(menu, key)->disabled) << key;
    for (const char *key : {"switch_mode_1", "switch_mode_3", "switch_mode_4"})
        EXPECT_EQ(find(menu, key)->kind, Kind::checkbox);
}

TEST(TrayMenuBuild, ConnectedWithAccountData) {
    const QVariantMap local{
        {"selectedProxyMode", 3},
        {"selectedNode", QVariantMap{{"node_id", 9}, {"name", "东京 02"}}},
        {"user", QVariantMap{{"email", "a@b.cn"},
                             {"flow_cycle_info_text", "流量：1G/100G"},
                             {"vip_time_text", "套餐：剩余30天"}}},
    };
    // C++20 designated initializers must follow the member order of the argument struct:
    // `vpnIsOpen`, `localData`, `unreadCount`, `imageTextData`.
    const auto menu = DesktopTrayMenu::buildMenu({.vpnIsOpen = true,
                                                  .localData = local,
                                                  .unreadCount = 3,
                                                  .imageTextData = {{"server_time", "12:00"}}});
    EXPECT_EQ(find(menu, "connect_status")->label, "Pomarel：已连接");
    EXPECT_EQ(find(menu, "toggle_proxy")->label, "断开连接");
    EXPECT_FALSE(find(menu, "toggle_proxy")->disabled);
    EXPECT_EQ(find(menu, "current_node")->label, "节点：东京 02");
    EXPECT_EQ(modeChecks(menu), (QList<bool>{false, true, false}));
    EXPECT_EQ(find(menu, "account_email")->label, "邮箱：a@b.cn");
    EXPECT_EQ(find(menu, "account_flow")->label, "流量：1G/100G");
    EXPECT_EQ(find(menu, "account_vip_time")->label, "套餐：剩余30天");
    // The message line appears only with unread messages: present here with 3, absent with 0
    // below. `ASSERT` stops the test before the null dereference on the next line.
    ASSERT_TRUE(find(menu, "account_message"));
    EXPECT_EQ(find(menu, "account_message")->label, "未读消息：3");
    // The sync time comes from `server_time` in the image-text data, not from local data.
    EXPECT_EQ(find(menu, "sync_time")->label, "同步时间：12:00");

    // Each stored mode ticks only its own item, and this does not depend on the proxy being open.
    for (int mode : {1, 4}) {
        QVariantMap l = local;
        l["selectedProxyMode"] = mode;
        EXPECT_EQ(modeChecks(DesktopTrayMenu::buildMenu(
                      {.vpnIsOpen = false, .localData = l, .unreadCount = 0, .imageTextData = {}})),
                  (QList<bool>{mode == 1, false, mode == 4}));
    }
    EXPECT_FALSE(find(DesktopTrayMenu::buildMenu(
                          {.vpnIsOpen = true, .localData = local, .unreadCount = 0, .imageTextData = {}}),
                      "account_message"));
}

// `w` is declared before `menu`, so the reference binds to an already constructed world; `SetUp`
// installs the start-up menu before every test.
class TrayMenuTest : public ::testing::Test {
protected:
    void SetUp() override { w.trayMenu->initTrayMenu(); }
    ProxyWorld w;
    DesktopTrayMenu &menu = *w.trayMenu;
};

TEST_F(TrayMenuTest, InitShowsTheStartUpMenuUntilGlobalDataArrives) {
    // The host gets a picture it can draw, not the bare name the pages use.
    EXPECT_FALSE(QIcon(w.tray.icon).pixmap(QSize(22, 22)).isNull()) << w.tray.icon.toStdString();
    EXPECT_EQ(w.tray.menu, DesktopTrayMenu::initialMenu());
    // Without global data an update leaves the start-up menu in place and the menu not ready.
    menu.updateTrayMenu();
    EXPECT_FALSE(menu.trayMenuReady());
    EXPECT_EQ(w.tray.menu, DesktopTrayMenu::initialMenu());

    // A right press before any account data pops the start-up menu up without rebuilding it.
    const int updates = w.tray.menuUpdates;
    emit w.tray.iconRightMouseDown();
    EXPECT_EQ(w.tray.popUps, 1);
    EXPECT_EQ(w.tray.menuUpdates, updates);

    // The first global data: the menu follows the session from then on, so a right press finds
    // it up to date and pops it up as it is.
    w.loadGlobalData(0);
    EXPECT_TRUE(menu.trayMenuReady());
    EXPECT_TRUE(find(w.tray.menu, "connect_status"));
    EXPECT_EQ(w.tray.menuUpdates, updates + 1);
    emit w.tray.iconRightMouseDown();
    EXPECT_EQ(w.tray.popUps, 2);
    EXPECT_EQ(w.tray.menuUpdates, updates + 1);
    // A proxy state change rebuilds the menu by itself, with no `updateTrayMenu` call.
    w.proxy->setVpnIsOpen(true);
    EXPECT_EQ(find(w.tray.menu, "toggle_proxy")->label, "断开连接");
}

TEST_F(TrayMenuTest, LeftPressAndWindowItemsShowTheWindow) {
    emit w.tray.iconMouseDown();
    EXPECT_TRUE(w.window.visible);
    w.loadGlobalData(2);
    menu.updateTrayMenu();
    for (const char *key : {"show_window", "account_email", "account_flow", "account_vip_time"}) {
        w.window.visible = false;
        emit w.tray.menuItemClicked(key);
        EXPECT_TRUE(w.window.visible) << key;
    }
    // Only the three account keys count as `showAccount`; "show_window" just shows the window.
    EXPECT_EQ(w.scaffold->count(TrayAction::showAccount), 3);

    QStringList opened;
    // Replaces the route hook so the path the message item opens is recorded instead of navigated.
    menu.openRoute = [&](const QString &path) { opened << path; };
    w.window.visible = false;
    emit w.tray.menuItemClicked("account_message");
    EXPECT_TRUE(w.window.visible);
    EXPECT_EQ(opened, QStringList{"/user/message"});

    // Keys the menu does not hold, and information lines, do nothing.
    emit w.tray.menuItemClicked("no_such_key");
    emit w.tray.menuItemClicked("sync_time");
    // An empty call list also shows that none of the earlier clicks in this test reached the host
    // channel.
    EXPECT_TRUE(w.channel.calls.isEmpty());
}

TEST_F(TrayMenuTest, ModeItemsStoreTheModeAndResetTheTickMarks) {
    w.loadGlobalData();
    w.selectNode(5);
    w.global->setLocal("selectedProxyMode", 1);
    menu.updateTrayMenu();

    emit w.tray.menuItemClicked("switch_mode_3");
    EXPECT_EQ(w.global->localData()["selectedProxyMode"], 3);
    EXPECT_EQ(modeChecks(w.tray.menu), (QList<bool>{false, true, false}));
    EXPECT_TRUE(w.channel.calls.isEmpty()); // disconnected: nothing restarts

    // Picking the ticked item: the tray unticked it on its own; the menu is set again with the tick.
    const int updates = w.tray.menuUpdates;
    // The second click must hand the menu to the host again to restore the tick, while the stored
    // mode stays 3.
    emit w.tray.menuItemClicked("switch_mode_3");
    EXPECT_EQ(w.tray.menuUpdates, updates + 1);
    EXPECT_EQ(modeChecks(w.tray.menu), (QList<bool>{false, true, false}));
    EXPECT_EQ(w.global->localData()["selectedProxyMode"], 3);
}

TEST_F(TrayMenuTest, ToggleConnectsAndDisconnects) {
    w.loadGlobalData();
    w.selectNode(5);
    menu.updateTrayMenu();
    // Queues the host's reply to the next call; `runClockUntil` then steps the clock until the
    // menu shows the new state.
    w.channel.reply(true);
    emit w.tray.menuItemClicked("toggle_proxy");
    ASSERT_TRUE(w.runClockUntil([&] { return find(w.tray.menu, "toggle_proxy")->label == "断开连接"; }));
    EXPECT_EQ(w.channel.methods(), QStringList{"startVPN"});

    w.channel.reply(false);
    emit w.tray.menuItemClicked("toggle_proxy");
    ASSERT_TRUE(w.runClockUntil([&] { return find(w.tray.menu, "toggle_proxy")->label == "点击连接"; }));
    // Recorded calls accumulate over the test: first the start, then the stop.
    EXPECT_EQ(w.channel.methods(), (QStringList{"startVPN", "stopVPN"}));
}

TEST_F(TrayMenuTest, ResetClearsTheStore) {
    // Turns the cached setting away from its default, so that seeing it back at true proves reset
    // also dropped the settings cache.
    w.settings->setNode("nodeAutoConnectOnOpen", false);
    w.preferences.values.insert("localData", "{}");
    w.preferences.values.insert("theme", "dark");
    emit w.tray.menuItemClicked("reset_data");
    EXPECT_TRUE(w.preferences.values.isEmpty());
    EXPECT_EQ(w.settings->getNode("nodeAutoConnectOnOpen"), QVariant(true)); // the cache went too
    EXPECT_TRUE(w.window.visible);
    EXPECT_EQ(w.toast.texts, QStringList{"已重置修复数据，请退出后重新打开软件"});
}

// Disconnected exit: nothing to stop, so a single timed sleep of 310 ms precedes quitting.
TEST_F(TrayMenuTest, ExitWhileDisconnectedEndsAfter310Ms) {
    emit w.tray.menuItemClicked("exit_app");
    // The exit path registers its sleep asynchronously, so the test waits for it before moving the
    // clock.
    ASSERT_TRUE(waitUntil([&] { return w.clock.sleepers() == 1; }));
    w.clock.advance(309);
    // Lets any work that is due run; at 309 ms the quit must still not have happened.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.quits, 0);
    w.clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return w.quits == 1; }));
    EXPECT_TRUE(w.window.closed);
    EXPECT_TRUE(w.channel.calls.isEmpty());
}

// Connected exit stops the proxy through the host before quitting, and the proxy ends up closed.
TEST_F(TrayMenuTest, ExitWhileConnectedStopsTheProxyFirst) {
    w.loadGlobalData();
    w.selectNode(5);
    menu.updateTrayMenu();
    w.proxy->setVpnIsOpen(true);
    // The reply to `stopVPN` reports the proxy as closed, which the final `vpnIsOpen` check relies
    // on.
    w.channel.reply(false);
    emit w.tray.menuItemClicked("exit_app");
    ASSERT_TRUE(w.runClockUntil([&] { return w.quits == 1; }));
    EXPECT_EQ(w.channel.methods(), QStringList{"stopVPN"});
    EXPECT_FALSE(w.proxy->vpnIsOpen());
}

} // namespace

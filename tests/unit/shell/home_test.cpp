/*
 * Drives the home flow inside a simulated shell and checks the splash timing and its next route,
 * the guide's tap zones, button and dots, the scaffold's reducer, connect button, host-check watch
 * and auto-connect, and the account checker's reasons, dialogs and proxy stops. Most tests build a
 * fresh ShellWorld, start the navigator at a route and move the world's clock with clock.advance
 * or advance. They then read the route stack, the recorded channel calls (startVPN, stopVPN,
 * checkVpnIsOpen), the toasts and the dialogs. Pure helpers such as GuideLogic, ScaffoldLook and
 * NodeConnectStatus are checked directly, mostly with tables of cases.
 */
#include "ShellWorld.h"
#include "common/Settings.h"
#include "support/Recording.h"
#include "widgets/home/checker/Checker.h"
#include "widgets/home/guide/GuideAction.h"
#include "widgets/home/guide/GuideLogic.h"
#include "widgets/home/guide/GuidePage.h"
#include "widgets/user/home/UserHomePage.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"
#include "widgets/home/scaffold/ScaffoldAction.h"
#include "widgets/home/scaffold/ScaffoldReducer.h"
#include "widgets/home/splash/SplashPicture.h"
#include "widgets/home/splash/SplashPage.h"

#include <gtest/gtest.h>

using Kplatform::Os;

// ---- Splash ------------------------------------------------------------------------------------

TEST(Splash, AnAnswerWithinTheFirstTicksStillShowsTheLogoForOneAndAHalfSeconds) {
    ShellWorld w;
    w.nav.start("/");
    // The API answers 200 ms in, but the logo still holds for the 1500 ms minimum, so at 200 +
    // 1299 = 1499 ms the splash is still on top.
    w.clock.advance(200);
    w.global.setGlobalApiLoaded();
    w.clock.advance(1299);
    EXPECT_EQ(w.nav.topPath(), "/");
    // At exactly 1500 ms the splash is replaced rather than covered, so the stack holds the guide
    // alone.
    w.clock.advance(1);
    EXPECT_EQ(w.nav.paths(), QStringList{"/home/guide"});
}

TEST(Splash, WithoutAnAnswerItMovesOnAfterFourSeconds) {
    ShellWorld w;
    w.nav.start("/");
    // Without setGlobalApiLoaded the splash waits for the 4000 ms limit; at 3999 ms it is still
    // shown.
    w.clock.advance(3999);
    EXPECT_EQ(w.nav.topPath(), "/");
    w.clock.advance(1);
    EXPECT_EQ(w.nav.topPath(), "/home/guide");
}

TEST(Splash, AnAnswerWhileWaitingMovesOnAtTheNextTick) {
    ShellWorld w;
    w.nav.start("/");
    // The answer comes at 2100 ms, past the minimum, yet the move waits for the next tick: 2100 +
    // 399 = 2499 ms is still the splash and 2500 ms is not.
    w.clock.advance(2100);
    w.global.setGlobalApiLoaded();
    w.clock.advance(399);
    EXPECT_EQ(w.nav.topPath(), "/");
    w.clock.advance(1);
    EXPECT_EQ(w.nav.topPath(), "/home/guide");
}

TEST(Splash, TheSecondRunOfAVersionGoesStraightToTheScaffold) {
    ShellWorld w;
    // With the guide already marked as seen and the API answered before start, the splash leaves
    // at the 1500 ms minimum for the scaffold instead of the guide.
    w.global.setShowedGuidePage();
    w.global.setGlobalApiLoaded();
    w.nav.start("/");
    w.clock.advance(1500);
    EXPECT_EQ(w.nav.paths(), QStringList{"/home/scaffold"});
}

TEST(Splash, ThePictureProviderAnswersItsOwnPicturesOnly) {
    SplashPictureProvider provider;
    // The preloaded decode is handed out once; asked again, the picture is decoded on the spot.
    provider.preload(SplashStore::imageName(true), 2);
    QSize size;
    const QImage first = provider.requestImage(SplashStore::imageName(true), &size, {});
    EXPECT_EQ(first.size(), QSize(960, 1600));
    EXPECT_EQ(size, first.size());
    EXPECT_EQ(first.devicePixelRatio(), 2);
    // A second request for the same name still yields a picture, and a null size pointer is
    // accepted.
    EXPECT_FALSE(provider.requestImage(SplashStore::imageName(true), nullptr, {}).isNull());
    // Another theme's picture than the preloaded one is read as well.
    provider.preload(SplashStore::imageName(false), 1);
    // After the other theme is preloaded at ratio 1, the first theme is decoded again; only a
    // width that is a multiple of 480 is required, so either ratio passes.
    EXPECT_EQ(provider.requestImage(SplashStore::imageName(true), nullptr, {}).width() % 480, 0);
    EXPECT_EQ(provider.requestImage(SplashStore::imageName(false), nullptr, {}).size(), QSize(480, 800));
    // An empty id, a path that walks up, a file extension, an unknown name and a name that walks
    // out and back in are each refused with a null image.
    for (const char *id : {"", "../logo_page", "logo_page.png", "lead1", "logo_page/../logo_page"})
        EXPECT_TRUE(provider.requestImage(id, &size, {}).isNull()) << id;
    // A refused request empties the out size, which before the loop still held 960 × 1600 from the
    // first request.
    EXPECT_TRUE(size.isEmpty());
}

// ---- Guide -------------------------------------------------------------------------------------

TEST(Guide, TapsInTheIndicatorAreaTurnTowardsTheirSide) {
    // Each row gives a tap x, the current page and the page turned to, or -1 when tapTarget
    // returns no value.
    struct Case {
        double x;
        int page;
        int expected; // -1: nothing happens
    };
    // The second argument, 100, is the split: x up to 100 turns back and x above it turns forward,
    // so 100 on page 1 gives 0 and 101 gives 2. There is no turn back from page 0 (x 80) and no
    // turn forward from page 2, the last of three (x 150).
    const Case cases[] = {
        {120, 0, 1}, {80, 0, -1}, {100, 1, 0}, {101, 1, 2}, {150, 2, -1}, {20, 2, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GuideLogic::tapTarget(c.x, 100, c.page).value_or(-1), c.expected)
            << c.x << " on page " << c.page;
}

TEST(Guide, ButtonShowsOnDesktopAlwaysAndOnPhonesOnTheLastPage) {
    // Desktop systems show the button even on page 0; phones show it on page 2, or on an earlier
    // page when the third argument is true.
    EXPECT_TRUE(GuideLogic::buttonVisible(0, Os::linuxDesktop));
    EXPECT_TRUE(GuideLogic::buttonVisible(0, Os::windows));
    EXPECT_FALSE(GuideLogic::buttonVisible(0, Os::ios));
    EXPECT_FALSE(GuideLogic::buttonVisible(1, Os::android));
    EXPECT_TRUE(GuideLogic::buttonVisible(1, Os::android, true));
    EXPECT_TRUE(GuideLogic::buttonVisible(2, Os::ios));

    // A first argument of true gives the opaque 0xFFFFC440; with false, the second flag picks
    // white at 38% over black at 12%.
    EXPECT_EQ(GuideLogic::dotColor(true, false).rgba(), 0xFFFFC440u);
    EXPECT_EQ(GuideLogic::dotColor(false, false), QColor::fromRgbF(0, 0, 0, 0.12f));
    EXPECT_EQ(GuideLogic::dotColor(false, true), QColor::fromRgbF(1, 1, 1, 0.38f));
    // Three pages, which is why index 2 counts as the last page above.
    EXPECT_EQ(GuideLogic::pages().size(), 3);
    EXPECT_EQ(GuideLogic::pages()[1].title, "加密访问");
}

TEST(Guide, PagesChangeAndTheButtonRecordsTheGuideAsSeen) {
    ShellWorld w;
    w.nav.start("/home/guide");
    auto *guide = dynamic_cast<HomeGuidePage *>(w.nav.top());
    ASSERT_NE(guide, nullptr);
    // The page's QML-facing store is found as a child object of the page.
    auto *store = guide->findChild<GuideStore *>();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->buttonText(), "立即体验");
    EXPECT_TRUE(store->buttonVisible()); // usable on the first page on desktop

    // slideToPage moves the page state to 2, so tapTarget now judges taps against the last page:
    // 190, past the split, does nothing and 10 turns back to 1.
    store->slideToPage(2);
    EXPECT_EQ(guide->state().currentPage, 2);
    EXPECT_EQ(store->tapTarget(190, 100), -1); // right of the middle on the last page: nothing
    EXPECT_EQ(store->tapTarget(10, 100), 1);

    ASSERT_TRUE(w.global.shouldShowGuidePage());
    // The press records the guide as seen in the global state and replaces the guide with the
    // scaffold, leaving one route.
    store->pressExperience();
    EXPECT_FALSE(w.global.shouldShowGuidePage());
    EXPECT_EQ(w.nav.paths(), QStringList{"/home/scaffold"});
}

// ---- Scaffold ----------------------------------------------------------------------------------

TEST(Scaffold, RouteParametersAndReducer) {
    // The tab parameter is read as an integer; an out-of-range 7, a non-number and a missing
    // parameter all fall back to tab 0.
    EXPECT_EQ(HomeScaffoldPage::initialState({{"tab", {"1"}}}).currentTab, 1);
    EXPECT_EQ(HomeScaffoldPage::initialState({{"tab", {"7"}}}).currentTab, 0);
    EXPECT_EQ(HomeScaffoldPage::initialState({{"tab", {"x"}}}).currentTab, 0);
    EXPECT_EQ(HomeScaffoldPage::initialState({}).currentTab, 0);

    // The button takes the connection's look when a switch ends, and keeps its look meanwhile.
    const Reducer<ScaffoldState> reducer = buildScaffoldReducer();
    // Builds a session-changed action that carries the open and switching flags.
    const auto session = [](bool switching, bool open) {
        return Action(SessionAction::changed, SessionData{.vpnIsOpen = open, .switching = switching});
    };
    // The default state shows the disconnected text; a session that is switching sets the
    // switching flag but leaves the text alone.
    ScaffoldState s = reducer(ScaffoldState{}, session(true, true));
    EXPECT_TRUE(s.isSwitchingProxy());
    EXPECT_EQ(s.floatingButtonText, "点击连接"); // unchanged while switching
    // Once the switch ends with the connection open, the connected text and the green 0xFF15C073
    // follow; a closed session brings back the disconnected text in orange 0xFFF69D21.
    s = reducer(s, session(false, true));
    EXPECT_FALSE(s.isSwitchingProxy());
    EXPECT_EQ(s.floatingButtonText, "已连接");
    EXPECT_EQ(s.floatingButtonColor, 0xFF15C073u);
    s = reducer(s, session(false, false));
    EXPECT_EQ(s.floatingButtonText, "点击连接");
    EXPECT_EQ(s.floatingButtonColor, 0xFFF69D21u);
    // Pressing the tab already shown returns an equal state, so nothing redraws; pressing tab 1
    // changes currentTab.
    EXPECT_EQ(reducer(s, ScaffoldActionCreator::onPressTabButtonAction(0)), s);
    EXPECT_EQ(reducer(s, ScaffoldActionCreator::onPressTabButtonAction(1)).currentTab, 1);
    EXPECT_EQ(reducer(s, ScaffoldActionCreator::onUpdateUIAction()), s); // pages follow the session

    // The remaining-traffic prefix is added once: empty input stays empty, and text that already
    // starts with the prefix is not prefixed again.
    EXPECT_EQ(ScaffoldLook::trafficLine(""), "");
    EXPECT_EQ(ScaffoldLook::trafficLine("10.00GB"), "剩余10.00GB");
    EXPECT_EQ(ScaffoldLook::trafficLine("剩余10.00GB"), "剩余10.00GB");
    EXPECT_EQ(ScaffoldLook::tabIcon(0, true), "assets/images/tab-home-selected.png");
    EXPECT_EQ(ScaffoldLook::tabIcon(1, false), "assets/images/tab-me.png");
    // The connect button says what a press does now.
    EXPECT_EQ(ScaffoldLook::connectName(false, false), "连接");
    // While a switch runs, the name is the switching text whatever the connection state.
    EXPECT_EQ(ScaffoldLook::connectName(false, true), "断开连接");
    EXPECT_EQ(ScaffoldLook::connectName(true, false), "切换中");
    EXPECT_EQ(ScaffoldLook::connectName(true, true), "切换中");
}

TEST(Scaffold, TheRouteOpensOnTheTabItNames) {
    ShellWorld w;
    // The query opens the scaffold on tab 1; pageAt finds the same page by its path, and the tab's
    // page is already alive.
    w.nav.start("/home/scaffold?tab=1");
    ASSERT_NE(w.scaffold(), nullptr);
    EXPECT_EQ(w.scaffold()->state().currentTab, 1);
    EXPECT_EQ(w.nav.pageAt("/home/scaffold"), w.scaffold());
    EXPECT_TRUE(w.scaffold()->tab(1).page->isAlive());
}

TEST(Scaffold, ConnectButtonStartsAndTheWatchEndsTheSpinner) {
    ShellWorld w;
    // One NORMAL node is published and node 1 selected, so the connect press passes the node
    // checks.
    w.publishNodes({"NORMAL"});
    w.selectNode(1);
    w.nav.start("/home/scaffold");
    w.advance(400); // the first check: not running
    ASSERT_EQ(w.channel.count("checkVpnIsOpen"), 1);

    auto *store = w.scaffold()->findChild<ScaffoldStore *>();
    // The press calls startVPN and marks both the scaffold state and the global state as
    // switching.
    store->pressConnect();
    w.settle();
    EXPECT_EQ(w.channel.count("startVPN"), 1);
    EXPECT_TRUE(w.scaffold()->state().isSwitchingProxy());
    EXPECT_TRUE(w.global.isSwitching());

    // Presses during the switch do nothing.
    store->pressConnect();
    // Dispatching the switch action directly is ignored as well while switching: no second start,
    // no stop and no toast.
    w.scaffold()->dispatch(ScaffoldActionCreator::onPressSwitchProxyButtonAction(w.global.selectedNode()));
    w.settle();
    EXPECT_EQ(w.channel.count("startVPN"), 1);
    EXPECT_EQ(w.channel.count("stopVPN"), 0);
    EXPECT_TRUE(w.toast.texts.isEmpty());

    // Within a second the watch sees the host running, ends the switch and gives the button the
    // connected look.
    w.advance(1000);
    EXPECT_FALSE(w.scaffold()->state().isSwitchingProxy());
    EXPECT_EQ(store->buttonText(), "已连接");
    EXPECT_EQ(store->buttonColor().rgba(), 0xFF15C073u);

    // Connected: the same press disconnects.
    store->pressConnect();
    // Pressing while connected calls stopVPN and brings back the disconnected text.
    w.advance(500);
    EXPECT_EQ(w.channel.count("stopVPN"), 1);
    EXPECT_EQ(store->buttonText(), "点击连接");
}

TEST(Scaffold, TheWatchGivesUpWhenTheHostNeverReportsARunningProxy) {
    ShellWorld w;
    // With startSucceeds off, the host never reports a running proxy after startVPN.
    w.channel.startSucceeds = false;
    w.publishNodes({"NORMAL"});
    w.selectNode(1);
    w.nav.start("/home/scaffold");
    w.advance(400);
    w.scaffold()->findChild<ScaffoldStore *>()->pressConnect();
    // The press comes at 400 ms and checks follow each second (1400, 2400 … ms), so by 8300 ms
    // seven have run and the eighth at 8400 ms is the last. Three more seconds add none, and the
    // switch ends with the disconnected text.
    w.advance(7900);
    EXPECT_EQ(w.channel.count("checkVpnIsOpen"), 1 + 7);
    w.advance(200);
    EXPECT_EQ(w.channel.count("checkVpnIsOpen"), 1 + 8);
    w.advance(3000); // the watch has stopped
    EXPECT_EQ(w.channel.count("checkVpnIsOpen"), 1 + 8);
    EXPECT_FALSE(w.scaffold()->state().isSwitchingProxy());
    EXPECT_EQ(w.scaffold()->state().floatingButtonText, "点击连接");
}

TEST(Scaffold, PressesWithoutNodesOrWithoutAChoiceOnlyToast) {
    ShellWorld w;
    w.nav.start("/home/scaffold");
    auto *store = w.scaffold()->findChild<ScaffoldStore *>();
    // With no nodes the press toasts the no-nodes text; once a node is published but none is
    // selected it toasts the choose-a-node text; neither press starts the proxy.
    store->pressConnect();
    w.publishNodes({"NORMAL"});
    store->pressConnect();
    w.settle();
    EXPECT_EQ(w.toast.texts, (QStringList{"暂无可用节点", "请先选择节点"}));
    EXPECT_EQ(w.channel.count("startVPN"), 0);
}

TEST(Scaffold, ABlockedNodeExplainsItselfWhileDisconnectedAndDisconnectsWhileConnected) {
    ShellWorld w;
    w.publishNodes({"BAN_NO_TIME"});
    w.selectNode(1);
    // Turning on global_entry_product makes the dialog offer the store, with its button text taken
    // from the user's product_buy_text.
    w.global.session().update([&](SessionData &d) { d.uiVisible = {{"global_entry_product", true}}; });
    w.setUser({{"product_buy_text", "购买VIP"}});
    w.nav.start("/home/scaffold");
    auto *store = w.scaffold()->findChild<ScaffoldStore *>();
    // A BAN_NO_TIME node while disconnected opens a bottom sheet that a tap outside closes, and
    // starts nothing.
    store->pressConnect();
    ASSERT_EQ(w.dialogs.shown.size(), 1);
    EXPECT_EQ(w.dialogs.shown[0].title, "连接不成功");
    EXPECT_EQ(w.dialogs.shown[0].body, "VIP已到期，无法使用节点。");
    EXPECT_EQ(w.dialogs.shown[0].yesText, "购买VIP");
    EXPECT_EQ(w.dialogs.shown[0].entry, DialogSpec::Entry::fromBottom);
    EXPECT_TRUE(w.dialogs.shown[0].dismissOnTapOutside);
    EXPECT_EQ(w.channel.count("startVPN"), 0);

    // The button leads to the store; its return redraws the scaffold.
    ActionLog log(w.scaffold());
    w.dialogs.press("yes");
    EXPECT_EQ(w.nav.topPath(), "/product/home");
    // Coming back from the store dispatches updateUI to the scaffold once.
    w.nav.back();
    w.settle();
    EXPECT_EQ(log.count(ScaffoldAction::updateUI), 1);

    // Connected (the host runs the core): the press disconnects.
    w.channel.running = true;
    w.proxy.setVpnIsOpen(true);
    // While connected, the press on the blocked node stops the proxy and opens no second dialog.
    store->pressConnect();
    w.advance(400);
    EXPECT_EQ(w.channel.count("stopVPN"), 1);
    EXPECT_EQ(w.dialogs.shown.size(), 1);
}

TEST(Scaffold, AutoConnectAtStartOnlyWithAStoredNodeAndAStoppedProxy) {
    struct Case {
        bool autoConnect;
        int nodeId;
        bool running;
        int starts;
    };
    // Only the first row starts the proxy: auto-connect on, node 1 stored and the host stopped. No
    // stored node, the switch off or a host already running each give zero starts.
    const Case cases[] = {{true, 1, false, 1}, {true, 0, false, 0}, {false, 1, false, 0}, {true, 1, true, 0}};
    for (const Case &c : cases) {
        ShellWorld w;
        // The auto-connect switch is stored in the settings under nodeAutoConnectOnOpen.
        w.settings->setNode("nodeAutoConnectOnOpen", c.autoConnect);
        w.publishNodes({"NORMAL"});
        if (c.nodeId)
            w.selectNode(c.nodeId);
        w.channel.running = c.running;
        w.nav.start("/home/scaffold");
        w.advance(200);
        EXPECT_EQ(w.channel.count("startVPN"), 0); // not before 300 ms
        w.advance(200);
        EXPECT_EQ(w.channel.count("startVPN"), c.starts) << c.autoConnect << c.nodeId << c.running;
        EXPECT_TRUE(w.toast.texts.isEmpty());
        // The proxy ends up open when the host already ran or when this start happened; no row
        // toasts.
        EXPECT_EQ(w.proxy.vpnIsOpen(), c.running || c.starts == 1);
    }
}

// The start-up check's answer was made before the user's connect began: it must neither mark that
// connection closed nor start a second one.
TEST(Scaffold, AConnectPressedWhileTheStartUpCheckIsAskedIsTheOnlyOne) {
    ShellWorld w;
    w.settings->setNode("nodeAutoConnectOnOpen", true);
    w.publishNodes({"NORMAL"});
    w.selectNode(1);
    // holdChecks keeps the host's answers back, so the start-up check is asked but its not-running
    // answer waits.
    w.channel.holdChecks = true;
    w.nav.start("/home/scaffold");
    w.advance(400); // the start-up check is asked, its answer ("not running") held
    ASSERT_EQ(w.channel.count("checkVpnIsOpen"), 1);
    // The connect press begins while that answer is still held.
    w.scaffold()->findChild<ScaffoldStore *>()->pressConnect();
    w.advance(1500);
    ASSERT_EQ(w.channel.count("startVPN"), 1);
    ASSERT_TRUE(w.proxy.vpnIsOpen());

    // Releasing the hold delivers the stale not-running answer after the connection is open; the
    // checks below show it neither closes the connection nor starts another.
    w.channel.holdChecks = false;
    w.settle();
    w.advance(1500);
    EXPECT_EQ(w.channel.count("startVPN"), 1) << "no second connect";
    EXPECT_TRUE(w.proxy.vpnIsOpen()) << "the stale answer does not close the connection";
}

TEST(Scaffold, TabPressesRefreshOnlyOnChangeButAlwaysRecheckTheHost) {
    ShellWorld w;
    w.nav.start("/home/scaffold");
    w.advance(400);
    auto *store = w.scaffold()->findChild<ScaffoldStore *>();
    // Counts are taken relative to the checks already made during start-up.
    const int checks = w.channel.count("checkVpnIsOpen");

    store->pressTab(0); // the tab shown: nothing changes, the host is asked after 1.5 s
    w.advance(1400);
    EXPECT_EQ(w.channel.count("checkVpnIsOpen"), checks);
    w.advance(100);
    EXPECT_EQ(w.channel.count("checkVpnIsOpen"), checks + 1);

    // A tab change updates the state at once, and the host is checked again within 700 ms rather
    // than after the 1500 ms wait for the same tab.
    store->pressTab(1);
    EXPECT_EQ(w.scaffold()->state().currentTab, 1);
    w.advance(700);
    EXPECT_EQ(w.channel.count("checkVpnIsOpen"), checks + 2);

    // A page pushed over the scaffold does not stop the checks.
    auto task = w.nav.jump("/product/home");
    store->pressTab(0);
    w.advance(1500);
    EXPECT_EQ(w.channel.count("checkVpnIsOpen"), checks + 3);
}

TEST(Scaffold, ANewAccountRedrawsBothTabs) {
    ShellWorld w;
    w.nav.start("/home/scaffold?tab=1");
    // tab(1).store is cast to the user home store; qobject_cast gives null for any other type.
    auto *mineStore = qobject_cast<UserHomeStore *>(w.scaffold()->tab(1).store);
    ASSERT_NE(mineStore, nullptr);
    EXPECT_EQ(mineStore->userInfo()->email(), "");
    // One setUser reaches both the user tab's email and the scaffold's traffic line, which gains
    // its prefix.
    w.setUser({{"email", "a@example.com"}, {"flow_cycle_left_text", "10.00GB"}});
    EXPECT_EQ(mineStore->userInfo()->email(), "a@example.com");
    EXPECT_EQ(w.scaffold()->findChild<ScaffoldStore *>()->trafficLine(), "剩余10.00GB");
}

// ---- Account checks ----------------------------------------------------------------------------

TEST(Checker, ReasonsAndTheInvalidNodeDialog) {
    // Known statuses map to text; an unknown BAN_ status yields no value.
    EXPECT_EQ(NodeConnectStatus::parseReason("NORMAL"), "正常");
    EXPECT_EQ(NodeConnectStatus::parseReason("BAN_LOW_LEVEL"), "当前套餐无法使用高级节点。");
    EXPECT_EQ(NodeConnectStatus::parseReason("BAN_FLOW_EXHAUST"), "流量已耗尽，无法使用倍率节点。");
    EXPECT_FALSE(NodeConnectStatus::parseReason("BAN_SOMETHING").has_value());

    const QVariantMap user{{"product_buy_text", "续费VIP"}};
    const QVariantMap shown{{"global_entry_product", true}};
    // Builds the invalid-node dialog from a message with a title, a body and the node's
    // connect_status, for the given user and visibility map.
    auto dialogFor = [&](const QString &status, const QVariantMap &visible) {
        return NodeConnectStatus::invalidDialog(
            {{"title", "连接不成功"}, {"body", "x"}, {"node", QVariantMap{{"connect_status", status}}}}, user,
            visible);
    };
    // Traffic used up: the buy-traffic text and a jump with reason_type=flow_exhaust, with no
    // redraw on return.
    const auto flow = dialogFor("BAN_FLOW_EXHAUST", shown);
    EXPECT_EQ(flow.spec.yesText, "购买流量包");
    EXPECT_EQ(flow.jumpTo, "/product/home?from=connect_failed&reason_type=flow_exhaust");
    EXPECT_FALSE(flow.updateOnReturn);
    // The traffic pack's store opens above the dialog, which stays.
    EXPECT_TRUE(flow.staysUnderStore);
    EXPECT_EQ(flow.spec.staysOpenOn, QStringList{"yes"});
    // Plan too low: the upgrade text and reason vip_time, a redraw on return, and a dialog that
    // closes on any button.
    const auto level = dialogFor("BAN_LOW_LEVEL", shown);
    EXPECT_FALSE(level.staysUnderStore);
    EXPECT_TRUE(level.spec.staysOpenOn.isEmpty());
    EXPECT_EQ(level.spec.yesText, "立即升级");
    EXPECT_EQ(level.jumpTo, "/product/home?from=connect_failed&reason_type=vip_time");
    EXPECT_TRUE(level.updateOnReturn);
    // BAN_NO_TIME takes its button text from the user's product_buy_text.
    EXPECT_EQ(dialogFor("BAN_NO_TIME", shown).spec.yesText, "续费VIP");
    // Without the store switch the dialog has the reason only.
    EXPECT_EQ(dialogFor("BAN_LOW_LEVEL", {}).spec.buttons, DialogSpec::Buttons::none);
}

// One row: the user record, the node's rate, whether the proxy is connected or switching, the
// expected checkVipTime and checkCycleFlow results, and the toasts and stopVPN calls seen after
// 400 ms.
struct CheckerCase {
    QVariantMap user;
    double rate;
    bool connected;
    bool switching;
    bool timeOk;
    bool flowOk;
    QStringList toasts;
    int stops;
};

TEST(Checker, PlanTimeAndTrafficStopTheProxyOnlyWhenConnectedAndNotSwitching) {
    // Three users: an hour left with 1 of 5 traffic used, no time left, and 9 of 5 used, over the
    // allowance.
    const QVariantMap timeLeft{{"vip_time_seconds", 3600}, {"flow_cycle_used", 1}, {"flow_cycle_total", 5}};
    const QVariantMap noTime{{"vip_time_seconds", 0}, {"flow_cycle_used", 1}, {"flow_cycle_total", 5}};
    const QVariantMap overFlow{{"vip_time_seconds", 3600}, {"flow_cycle_used", 9}, {"flow_cycle_total", 5}};
    // A failed check stops the proxy only when it is connected and not switching. Traffic over the
    // allowance fails only on a node with a rate (1.5); at rate 0 it passes.
    const CheckerCase cases[] = {
        {timeLeft, 1.5, true, false, true, true, {}, 0},
        {noTime, 1.5, true, false, false, true, {"VIP时长已用完，将断开连接"}, 1},
        {noTime, 1.5, false, false, false, true, {}, 0},
        {noTime, 1.5, true, true, false, true, {}, 0},
        {overFlow, 0, true, false, true, false, {}, 0},
        {overFlow, 1.5, true, false, true, false, {"倍率流量已耗尽，将断开连接"}, 1},
        {QVariantMap{}, 0, false, false, false, true, {}, 0}, // no record: no time, within the allowance
    };
    int i = 0;
    for (const CheckerCase &c : cases) {
        ShellWorld w;
        w.publishNodes({"NORMAL"}, c.rate);
        w.selectNode(1);
        w.setUser(c.user);
        w.nav.start("/home/scaffold");
        // The connection state is set on both the host and the proxy service after the page
        // starts.
        w.channel.running = c.connected;
        w.proxy.setVpnIsOpen(c.connected);
        if (c.switching)
            w.scaffold()->dispatch(ScaffoldActionCreator::onSwitchingProxyAction(true));
        const auto ctx = w.scaffold()->context();
        EXPECT_EQ(Checker::checkVipTime(ctx), c.timeOk) << "case " << i;
        EXPECT_EQ(Checker::checkCycleFlow(ctx), c.flowOk) << "case " << i;
        // The toasts and stops that follow a failed check have come within 400 ms.
        w.advance(400);
        EXPECT_EQ(w.toast.texts, c.toasts) << "case " << i;
        EXPECT_EQ(w.channel.count("stopVPN"), c.stops) << "case " << i;
        ++i;
    }
}

TEST(Checker, FailedChecksReloadTheNodePage) {
    ShellWorld w;
    int reloads = 0;
    w.nav.start("/home/scaffold");
    // A page that counts the reloads it is asked for.
    auto counter = std::make_unique<Page<BlankState>>(
        w.env, BlankState{}, Reducer<BlankState>(),
        Effect<BlankState>().onAction(CheckerAction::accountChecksFailed,
                                      [&reloads](const Action &, const Context<BlankState> &) {
                                          ++reloads;
                                          return true;
                                      }));
    // Once started, the counter page receives the checker's accountChecksFailed action, and each
    // one bumps the count.
    counter->start();
    w.setUser({{"vip_time_seconds", 0}});
    // With no VIP time left the API result check fails and asks for one reload; with 10 seconds
    // left it passes and the count stays at 1.
    w.scaffold()->dispatch(ScaffoldActionCreator::onCheckGlobalApiResultAction());
    EXPECT_EQ(reloads, 1);
    w.setUser({{"vip_time_seconds", 10}});
    w.scaffold()->dispatch(ScaffoldActionCreator::onCheckGlobalApiResultAction());
    EXPECT_EQ(reloads, 1);
}

TEST(Checker, AbnormalAccountDialogStopsTheProxyAndOffersAFreshAccount) {
    ShellWorld w;
    w.publishNodes({"NORMAL"});
    w.selectNode(1); // the proxy service stops only with a selected node
    // API code 30012 together with the abnormal-account text is what makes checkAccountStatus
    // raise the dialog.
    w.global.session().update([&](SessionData &d) { d.apiBody = {{"code", 30012}}; });
    w.global.session().update([&](SessionData &d) {
        d.imageTexts = {{"account_is_abnormal_text", "您的账号存在异常"}};
    });
    w.setUser({{"user_id", 5}, {"vip_time_seconds", 10}});
    w.nav.start("/home/scaffold");
    w.channel.running = true;
    w.proxy.setVpnIsOpen(true);

    // Covered by another page: no dialog, the proxy keeps running.
    auto *scaffold = w.scaffold();
    auto coveredTask = w.nav.jump("/product/home");
    Checker::checkAccountStatus(scaffold->context(), scaffold);
    w.advance(400);
    EXPECT_TRUE(w.dialogs.shown.isEmpty());
    EXPECT_EQ(w.channel.count("stopVPN"), 0);
    w.nav.back();

    // On top: the dialog, and the proxy stops without waiting for it.
    Checker::checkAccountStatus(scaffold->context(), scaffold);
    ASSERT_EQ(w.dialogs.shown.size(), 1);
    const DialogSpec spec = w.dialogs.shown[0];
    EXPECT_EQ(spec.title, "账号异常");
    EXPECT_EQ(spec.body, "您的账号存在异常");
    EXPECT_EQ(spec.bodyFontSize, 12);
    EXPECT_EQ(spec.yesText, "继续使用");
    EXPECT_EQ(spec.noText, "退出");
    EXPECT_FALSE(spec.dismissOnTapOutside);
    EXPECT_FALSE(spec.dismissOnBackKey);
    // stopVPN is called within 400 ms while the dialog is still open.
    w.advance(400);
    EXPECT_EQ(w.channel.count("stopVPN"), 1);
    // While it shows, a later check does not open a second one.
    Checker::checkAccountStatus(scaffold->context(), scaffold);
    EXPECT_EQ(w.dialogs.shown.size(), 1);

    w.dialogs.press("yes"); // still code 30012: a fresh account
    EXPECT_EQ(w.toast.texts, QStringList{"正在生成全新账号.."});

    // "继续使用" with code 0 and a user id just closes it.
    Checker::checkAccountStatus(scaffold->context(), scaffold);
    // The code becomes 0 after the dialog opens; pressing yes reads it at press time and adds no
    // toast.
    w.global.session().update([&](SessionData &d) { d.apiBody = {{"code", 0}}; });
    w.dialogs.press("yes");
    EXPECT_EQ(w.toast.texts.size(), 1);

    // "退出" ends the program.
    w.global.session().update([&](SessionData &d) { d.apiBody = {{"code", 30012}}; });
    Checker::checkAccountStatus(scaffold->context(), scaffold);
    // Pressing no asks the world to quit once.
    w.dialogs.press("no");
    EXPECT_EQ(w.quits, 1);
}

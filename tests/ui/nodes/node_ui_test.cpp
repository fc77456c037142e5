// The node screens in the real root view, offscreen, against the reference service in-process:
// the list, a probed row, the ban dialog, the check-in dialogs, the settings page with developer
// mode on and the subscription page, each saved as a screenshot in both themes.

#include "DevServer.h"
#include "common/Global.h"
#include "common/ProxyService.h"
#include "common/Settings.h"
#include "common/ui/OverlayModels.h"
#include "common/ui/ThemeManager.h"
#include "common/ui/UiKit.h"
#include "main/AppRoot.h"
#include "platform/ProxyChannel.h"
#include "routers/Navigator.h"
#include "support/Screenshot.h"
#include "support/TestWorld.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"
#include "widgets/node/home/NodeAction.h"
#include "widgets/node/home/NodeHomePage.h"
#include "widgets/node/home/checkin/DailyCheckInAction.h"
#include "widgets/node/home/group/item/ItemAction.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// The host's side of the channel: a core that runs after startVPN and stops after stopVPN.
class HostChannel : public QObject, public ProxyChannel {
public:
    QCoro::Task<ChannelReply> invokeMethod(QString method, QVariantMap) override {
        if (method == QLatin1String("startVPN"))
            running = true;
        else if (method == QLatin1String("stopVPN"))
            running = false;
        else if (method != QLatin1String("checkVpnIsOpen"))
            co_return ChannelReply::notImplemented();
        co_return ChannelReply::ofValue(running);
    }
    bool running = false;
};

constexpr int kWaitMs = 30000;

struct NodeUi : ::testing::TestWithParam<bool> {
    static void SetUpTestSuite() {
        DevServerOptions options;
        options.logRequests = false;
        options.passwordHashIterations = 1000;
        server = new DevServer(options);
        ASSERT_TRUE(server->start());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (GetParam())
            fakes.preferences.values.insert(ThemeManager::preferenceKey, "dark");
        // The guide has been seen: start straight on the scaffold.
        Platform platform = fakes.env.platform;
        platform.window = nullptr;
        platform.proxyChannel = &channel;
        platform.apiRootOverride = server->baseUrl();
        root = std::make_unique<AppRoot>(platform);
        root->attach(&view);
        view.show();
    }
    void TearDown() override { root.reset(); }

    Global *global() const { return root->env().global; }
    Navigator *nav() const { return root->env().navigator; }
    Page<NodeState> *nodePage() const {
        auto *scaffold = dynamic_cast<HomeScaffoldPage *>(global()->scaffoldContext.data());
        return scaffold ? dynamic_cast<Page<NodeState> *>(scaffold->tab(0).page.get()) : nullptr;
    }
    bool settle() {
        QObject *stack = view.rootObject()->findChild<QObject *>("pageStack");
        if (!waitUntil([&] { return stack && !stack->property("busy").toBool(); }, kWaitMs))
            return false;
        waitUntil([] { return false; }, 450);
        return true;
    }
    bool waitForPath(const QString &path) { return waitUntil([&] { return nav()->topPath() == path; }, kWaitMs) && settle(); }
    void shoot(const QString &name) {
        const QString file = QStringLiteral(POMAREL_SCREENSHOT_DIR "/node-%1-%2.png").arg(name, GetParam() ? "dark" : "light");
        const QString error = Screenshot::save(view, file, kWaitMs);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    DialogModel *dialogs() const { return root->uiKit()->dialogs(); }
    bool waitDialogs(int n) { return waitUntil([&] { return dialogs()->openCount() == n; }, kWaitMs) && settle(); }

    static DevServer *server;
    TestWorld fakes;
    HostChannel channel;
    QQuickView view;
    std::unique_ptr<AppRoot> root;
};
DevServer *NodeUi::server = nullptr;

} // namespace

TEST_P(NodeUi, ListDialogsSettingsAndSubscription) {
    // Straight to the scaffold: the guide of this version counts as seen.
    ASSERT_TRUE(waitUntil([&] { return nav()->topPath() == "/home/guide" || nav()->topPath() == "/home/scaffold"; }, kWaitMs));
    if (nav()->topPath() == "/home/guide")
        nav()->pushReplacementNamed("/home/scaffold");
    ASSERT_TRUE(waitForPath("/home/scaffold"));
    ASSERT_TRUE(waitUntil([&] { return nodePage() && nodePage()->state().groups.size() == 3; }, kWaitMs));
    global()->uiVisibleData.insert("node_top_announcement", true);
    nodePage()->dispatch(NodeActionCreator::updateMainUI());
    settle();
    shoot("01-list");

    // Every row measured (the demo nodes point at a closed loopback port), and one picked.
    Page<NodeState> *page = nodePage();
    ASSERT_TRUE(waitUntil([&] { return page->state().findItem(101)->item.value("delay").isValid(); }, kWaitMs));
    page->dispatch(ItemActionCreator::pressItem(page->state().findItem(101)->item));
    page->dispatch(ItemActionCreator::netCollectingItem(102, true));
    settle();
    shoot("02-probed-chosen-collecting");
    page->dispatch(ItemActionCreator::netCollectingItem(102, false));

    // Connected, a node of a higher plan: the scaffold explains instead of switching.
    root->env().proxy->setVpnIsOpen(true);
    const ItemState *banned = nullptr;
    for (const GroupState &g : page->state().groups)
        for (const ItemState &i : g.items)
            if (!banned && i.item.value("connect_status").toString() != "NORMAL")
                banned = &i;
    ASSERT_NE(banned, nullptr);
    page->dispatch(ItemActionCreator::pressItem(banned->item));
    ASSERT_TRUE(waitDialogs(1));
    shoot("03-ban-dialog");
    dialogs()->closeTop();
    root->env().proxy->setVpnIsOpen(false);
    ASSERT_TRUE(waitDialogs(0));

    // Check-in: the explanation, then the result.
    page->dispatch(DailyCheckInActionCreator::pressDailyCheckIn());
    ASSERT_TRUE(waitDialogs(1));
    shoot("04-checkin-ask");
    dialogs()->press(dialogs()->topId(), "yes");
    ASSERT_TRUE(waitUntil([&] { return dialogs()->openCount() == 1 && dialogs()->openSpecs().last().title == "签到成功！"; }, kWaitMs));
    settle();
    shoot("05-checkin-result");
    dialogs()->closeTop();
    ASSERT_TRUE(waitDialogs(0));
    page->dispatch(DailyCheckInActionCreator::pressDailyCheckIn());
    ASSERT_TRUE(waitDialogs(1));
    shoot("06-checkin-again");
    dialogs()->closeTop();
    ASSERT_TRUE(waitDialogs(0));

    // Settings with developer mode on, then the subscription page.
    root->env().settings->setSystem("developerOptions", true);
    root->env().settings->setSystem("forcedApiUrl", "http://127.0.0.1:8080");
    global()->uiVisibleData.insert("node_settings_rss", true);
    auto toSettings = nav()->jump("/node/settings");
    ASSERT_TRUE(waitForPath("/node/settings"));
    shoot("07-settings-developer");
    auto toSubscribe = nav()->jump("/node/settings/subscribe");
    ASSERT_TRUE(waitForPath("/node/settings/subscribe"));
    shoot("08-subscribe");
}

INSTANTIATE_TEST_SUITE_P(Themes, NodeUi, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

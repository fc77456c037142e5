// The real root view loaded offscreen against the reference service in-process: splash, guide,
// scaffold, dialogs, toasts and the not-found page, each saved as a screenshot in both themes.

#include "DevServer.h"
#include "data/Global.h"
#include "proxy/ProxyService.h"
#include "common/Tools.h"
#include "ui/OverlayModels.h"
#include "ui/StaticDialog.h"
#include "ui/ThemeManager.h"
#include "ui/UiKit.h"
#include "main/AppRoot.h"
#include "routers/Navigator.h"
#include "support/FakeProxyChannel.h"
#include "support/QuickItems.h"
#include "support/Screenshot.h"
#include "support/TestWorld.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"
#include "widgets/home/scaffold/ScaffoldAction.h"

#include <QCoroTimer>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kWaitMs = 30000;

/// One program run: the fakes of the platform (kept across runs, so the stored data survives),
/// the real App root and its view.
struct UiRun {
    UiRun(TestWorld &platformFakes, FakeProxyChannel &channel, const QString &apiRoot) {
        Platform platform = platformFakes.env.platform;
        platform.window = nullptr; // the view is the window: App sizes it itself
        platform.proxyChannel = &channel;
        platform.apiRootOverride = apiRoot;
        root = std::make_unique<AppRoot>(platform);
        root->attach(&view);
        view.show();
    }
    ~UiRun() { root.reset(); }

    Navigator *nav() const { return root->env().navigator; }
    Global *global() const { return root->env().global; }
    /// An item by its objectName, through the visual tree (Repeater rows are no QObject children).
    QQuickItem *find(const char *name) const { return findIn(view.rootObject(), QString::fromLatin1(name)); }
    /// The last item of that name in drawing order: the one on the page on top.
    static QQuickItem *findIn(QQuickItem *item, const QString &name) {
        if (!item)
            return nullptr;
        const QList<QQuickItem *> children = item->childItems();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (QQuickItem *found = findIn(*it, name))
                return found;
        return item->objectName() == name ? item : nullptr;
    }

    bool waitForPath(const QString &path) {
        return waitUntil([&] { return nav()->topPath() == path; }, kWaitMs) && settle();
    }
    /// Lets transitions and entry animations finish, then waits for a fresh frame.
    bool settle() {
        QObject *stack = view.rootObject()->findChild<QObject *>("pageStack");
        if (!waitUntil([&] { return stack && !stack->property("busy").toBool(); }, kWaitMs))
            return false;
        waitUntil([] { return false; }, 450);
        return true;
    }
    void shoot(const QString &name, bool dark) {
        const QString file =
            QStringLiteral(POMAREL_SCREENSHOT_DIR "/%1-%2.png").arg(name, dark ? "dark" : "light");
        const QString error = Screenshot::save(view, file, kWaitMs);
        EXPECT_TRUE(error.isEmpty()) << name.toStdString() << ": " << error.toStdString();
    }
    void click(QQuickItem *item) {
        ASSERT_NE(item, nullptr);
        QuickItems::click(view, item);
    }

    QQuickView view;
    std::unique_ptr<AppRoot> root;
};

struct ShellUi : ::testing::TestWithParam<bool> {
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
    }
    bool dark() const { return GetParam(); }
    QString apiRoot() const { return server->baseUrl(); }

    static DevServer *server;
    TestWorld fakes;
    FakeProxyChannel channel;
};
DevServer *ShellUi::server = nullptr;

QVariantMap firstUsableNode(const QVariantList &groups) {
    for (const QVariant &g : groups)
        for (const QVariant &n : g.toMap().value("node_list").toList())
            if (n.toMap().value("connect_status").toString() == QLatin1String("NORMAL"))
                return n.toMap();
    return {};
}

} // namespace

TEST_P(ShellUi, FirstRunShowsTheGuideThenTheScaffoldAndTheSecondRunGoesStraightThere) {
    {
        UiRun run(fakes, channel, apiRoot());
        ASSERT_TRUE(run.waitForPath("/"));
        // The logo is there as soon as the page is: read while the views loaded, not after.
        QQuickItem *splash = run.find("splashImage");
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->property("status").toInt(), 1) << "Image.Ready";
        const QColor badge = run.view.grabWindow().pixelColor(run.view.width() * 185 / 480, run.view.height() * 330 / 800);
        EXPECT_TRUE(badge.red() > 200 && badge.green() > 120 && badge.blue() < 100) << badge.name().toStdString();
        run.shoot("01-splash", dark());
        EXPECT_EQ(run.view.title(), "Pomarel - V" + Tools::getAppVersionDisplay(fakes.packageInfo.ver));

        ASSERT_TRUE(run.waitForPath("/home/guide"));
        EXPECT_TRUE(run.global()->globalApiLoaded());
        run.shoot("02-guide-1", dark());
        // A tap right of the indicator's middle turns to the next page.
        QQuickItem *controls = run.find("guideControls");
        ASSERT_NE(controls, nullptr);
        const QPointF right = controls->mapToScene(QPointF(controls->width() - 4, controls->height() - 4));
        QTest::mouseClick(&run.view, Qt::LeftButton, {}, right.toPoint());
        QObject *pager = run.view.rootObject()->findChild<QObject *>("guidePager");
        ASSERT_TRUE(waitUntil([&] { return pager->property("currentIndex").toInt() == 1; }, kWaitMs));
        run.settle();
        run.shoot("03-guide-2", dark());
        QTest::mouseClick(&run.view, Qt::LeftButton, {}, right.toPoint());
        ASSERT_TRUE(waitUntil([&] { return pager->property("currentIndex").toInt() == 2; }, kWaitMs));
        run.settle();
        run.shoot("04-guide-3", dark());

        run.click(run.find("experienceButton"));
        ASSERT_TRUE(run.waitForPath("/home/scaffold"));
        EXPECT_FALSE(run.global()->shouldShowGuidePage());
        ASSERT_TRUE(waitUntil([&] { return !run.global()->nodeGroupList().isEmpty(); }, kWaitMs));
        run.settle();
        run.shoot("05-scaffold-nodes", dark());
    }
    UiRun second(fakes, channel, apiRoot());
    ASSERT_TRUE(second.waitForPath("/home/scaffold"));
    EXPECT_EQ(second.nav()->paths(), QStringList{"/home/scaffold"});
}

TEST_P(ShellUi, ScaffoldConnectsTabsDialogsAndTheNotFoundPage) {
    UiRun run(fakes, channel, apiRoot());
    ASSERT_TRUE(run.waitForPath("/home/guide"));
    run.click(run.find("experienceButton"));
    ASSERT_TRUE(run.waitForPath("/home/scaffold"));
    ASSERT_TRUE(waitUntil([&] { return !run.global()->nodeGroupList().isEmpty(); }, kWaitMs));

    // Without a chosen node the button only says so.
    run.click(run.find("connectButton"));
    ASSERT_TRUE(waitUntil([&] { return run.root->uiKit()->toast()->isVisible(); }, kWaitMs));
    EXPECT_EQ(run.root->uiKit()->toast()->text(), "请先选择节点");
    run.settle();
    run.shoot("06-scaffold-toast", dark());
    EXPECT_FALSE(channel.methods().contains("startVPN"));

    // With a node the button reaches the proxy service and, through it, the host.
    const QVariantMap node = firstUsableNode(run.global()->nodeGroupList());
    ASSERT_FALSE(node.isEmpty());
    run.global()->setLocal("selectedNode", node);
    run.click(run.find("connectButton"));
    ASSERT_TRUE(waitUntil([&] { return channel.methods().contains("startVPN"); }, kWaitMs));
    ASSERT_TRUE(waitUntil([&] { return run.root->env().proxy->vpnIsOpen(); }, kWaitMs));
    run.root->uiKit()->toast()->dismiss();
    auto *scaffold = run.root->env().navigator->pageAt("/home/scaffold");
    ASSERT_TRUE(waitUntil([&] { return !run.global()->isSwitching(); }, kWaitMs));
    run.settle();
    run.shoot("07-scaffold-connected", dark());

    // The "我的" tab.
    run.click(run.find("tabButton1"));
    run.settle();
    run.shoot("08-scaffold-mine", dark());

    // A node the account may not use: the dialog instead of connecting.
    QVariantMap banned = node;
    banned.insert("connect_status", "BAN_LOW_LEVEL");
    run.global()->session().update([](SessionData &d) { d.uiVisible.insert("global_entry_product", true); });
    scaffold->dispatch(Action(
        ScaffoldAction::nodeConnectStatusInvalid,
        QVariantMap{{"title", "连接不成功"}, {"body", "当前套餐无法使用高级节点。"}, {"node", banned}}));
    ASSERT_TRUE(waitUntil([&] { return run.root->env().dialogs->openCount() == 1; }, kWaitMs));
    run.settle();
    run.shoot("09-dialog-node-invalid", dark());
    run.root->env().dialogs->closeTop();

    // The abnormal-account dialog.
    run.global()->session().update([](SessionData &d) {
        d.apiBody.insert("code", 30012);
        d.imageTexts.insert(
            "account_is_abnormal_text",
            "检测到您的账号存在异常使用，已暂停服务。您可以继续使用并生成一个全新账号，或退出程序。");
    });
    scaffold->dispatch(Action(ScaffoldAction::checkGlobalApiResult));
    ASSERT_TRUE(waitUntil([&] { return run.root->env().dialogs->openCount() == 1; }, kWaitMs));
    run.settle();
    run.shoot("10-dialog-abnormal-account", dark());
    run.root->env().dialogs->closeTop();
    run.global()->session().update([](SessionData &d) { d.apiBody.insert("code", 0); });
    run.settle();

    // A path that is no route, and its way back to the scaffold.
    auto task = run.nav()->jump("/no/such/page");
    ASSERT_TRUE(run.waitForPath("/no/such/page"));
    run.shoot("11-not-found", dark());
    run.click(run.find("backButton"));
    ASSERT_TRUE(run.waitForPath("/home/scaffold"));
}

namespace {

QVariantMap nodeWithStatus(const QVariantList &groups, const QString &status) {
    for (const QVariant &g : groups)
        for (const QVariant &n : g.toMap().value("node_list").toList())
            if (n.toMap().value("connect_status").toString() == status)
                return n.toMap();
    return {};
}

/// The texts of the visible Text items under `root`.
QStringList shownTexts(QQuickItem *root) {
    QStringList texts;
    for (QQuickItem *item : QuickItems::findAll(root, [](QQuickItem *i) {
             return i->isVisible() && i->metaObject()->indexOfProperty("text") >= 0 &&
                    i->inherits("QQuickText");
         }))
        texts << item->property("text").toString();
    return texts;
}

} // namespace

// The walk that used to leave a second scaffold behind: a node the plan cannot use, its dialog's
// store button, back from the store, then connect and disconnect. One scaffold all along, and its
// button says what runs.
TEST_P(ShellUi, AFailedConnectAndTheWayBackKeepOneScaffoldAndAnHonestButton) {
    UiRun run(fakes, channel, apiRoot());
    ASSERT_TRUE(run.waitForPath("/home/guide"));
    run.click(run.find("experienceButton"));
    ASSERT_TRUE(run.waitForPath("/home/scaffold"));
    ASSERT_TRUE(waitUntil([&] { return !run.global()->nodeGroupList().isEmpty(); }, kWaitMs));
    PageBase *scaffold = run.nav()->pageAt("/home/scaffold");
    QObject *store = scaffold->findChild<ScaffoldStore *>();
    ASSERT_NE(store, nullptr);
    DialogModel *dialogs = run.root->uiKit()->dialogs();

    const QVariantMap exhausted = nodeWithStatus(run.global()->nodeGroupList(), "BAN_FLOW_EXHAUST");
    ASSERT_FALSE(exhausted.isEmpty());
    run.global()->setLocal("selectedNode", exhausted);
    run.click(run.find("connectButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogs->openCount() == 1; }, kWaitMs));
    run.settle();
    EXPECT_TRUE(shownTexts(run.view.rootObject()).contains("购买流量包"));
    run.click(run.find("dialogYesButton"));
    ASSERT_TRUE(run.waitForPath("/product/home"));
    run.settle();
    // The dialog stays under the store: still open, not drawn over it, and the store's own
    // button takes the user back.
    ASSERT_EQ(dialogs->openCount(), 1);
    EXPECT_TRUE(dialogs->covered(dialogs->topId()));
    QQuickItem *card = run.find("dialogCard");
    EXPECT_TRUE(card == nullptr || !card->isVisible());
    run.shoot("11b-store-above-the-traffic-dialog", dark());
    run.click(run.find("backButton"));
    ASSERT_TRUE(run.waitForPath("/home/scaffold"));
    EXPECT_EQ(run.nav()->paths(), QStringList{"/home/scaffold"});
    EXPECT_EQ(run.nav()->top(), scaffold) << "the scaffold of the start, not a second one";
    // Back on the scaffold the same dialog shows again, and no second one came.
    ASSERT_EQ(dialogs->openCount(), 1);
    EXPECT_FALSE(dialogs->covered(dialogs->topId()));
    card = run.find("dialogCard");
    EXPECT_TRUE(card && card->isVisible());
    run.shoot("11c-the-traffic-dialog-again", dark());
    dialogs->press(dialogs->topId(), QString());
    ASSERT_TRUE(waitUntil([&] { return dialogs->openCount() == 0; }, kWaitMs));
    run.settle();
    run.shoot("12-back-from-the-store-button", dark());

    const QVariantMap usable = firstUsableNode(run.global()->nodeGroupList());
    run.global()->setLocal("selectedNode", usable);
    run.click(run.find("connectButton"));
    ASSERT_TRUE(waitUntil([&] { return run.root->env().proxy->vpnIsOpen() && !run.global()->isSwitching(); },
                          kWaitMs));
    EXPECT_EQ(store->property("buttonText").toString(), "已连接");
    run.root->uiKit()->toast()->dismiss();
    run.click(run.find("connectButton"));
    ASSERT_TRUE(waitUntil([&] { return !run.root->env().proxy->vpnIsOpen() && !run.global()->isSwitching(); },
                          kWaitMs));
    EXPECT_EQ(channel.methods().count("stopVPN"), 1);
    EXPECT_EQ(store->property("buttonText").toString(), "点击连接");
    run.settle();
    run.shoot("13-disconnected-after-the-walk", dark());
}

// The "我的" card follows a check-in made on the node tab at once; the check-in dialog and an
// announcement-like dialog without an icon show their badges.
TEST_P(ShellUi, TheAccountCardShowsTheFiguresOfACheckInAtOnce) {
    UiRun run(fakes, channel, apiRoot());
    ASSERT_TRUE(run.waitForPath("/home/guide"));
    run.click(run.find("experienceButton"));
    ASSERT_TRUE(run.waitForPath("/home/scaffold"));
    ASSERT_TRUE(waitUntil([&] { return !run.global()->nodeGroupList().isEmpty(); }, kWaitMs));
    QObject *store = run.nav()->pageAt("/home/scaffold")->findChild<ScaffoldStore *>();
    QObject *nodeTab = store->property("nodeTabStore").value<QObject *>();
    ASSERT_NE(nodeTab, nullptr);
    DialogModel *dialogs = run.root->uiKit()->dialogs();
    // The plan time on the user tab's account card: a check-in adds a day.
    auto timeLine = [&] {
        QQuickItem *line = run.find("userInfoVipTime");
        return line && line->isVisible() ? line->property("text").toString() : QString();
    };
    // The card exists before the check-in.
    run.click(run.find("tabButton1"));
    run.settle();
    const QString before = timeLine();
    ASSERT_FALSE(before.isEmpty());
    run.click(run.find("tabButton0"));
    run.settle();

    QMetaObject::invokeMethod(nodeTab, "pressDailyCheckIn");
    ASSERT_TRUE(waitUntil([&] { return dialogs->openCount() == 1; }, kWaitMs));
    run.settle();
    run.shoot("14-check-in-dialog", dark());
    run.click(run.find("dialogYesButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogs->openCount() == 1 && dialogs->openSpecs().first().title == "签到成功！"; },
                          kWaitMs));
    dialogs->closeTop();
    const QString expected = run.global()->localData().value("user").toMap().value("vip_time_text").toString();
    ASSERT_NE(expected, before) << "the check-in adds time";
    run.click(run.find("tabButton1"));
    run.settle();
    EXPECT_EQ(timeLine(), expected);
    run.shoot("15-mine-after-check-in", dark());

    // A custom header without an icon holds the notification bell.
    DialogSpec spec;
    spec.header = DialogSpec::Header::custom;
    spec.title = "系统公告";
    spec.body = "今晚 23:00 维护。";
    spec.buttons = DialogSpec::Buttons::yesNo;
    spec.yesText = "设为已读";
    auto open = dialogs->open(spec);
    run.settle();
    QQuickItem *glyph = run.find("diyHeadGlyph");
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->isVisible());
    EXPECT_EQ(glyph->property("name").toString(), "notifications");
    run.shoot("16-dialog-default-badge", dark());
    dialogs->closeTop();
}

// A 200 kB text in a toast and in a dialog (a payment address the system could not open) is cut
// before it is laid out: both stay inside the window, the smallest and the largest.
TEST_P(ShellUi, LongTextsInAToastAndADialogStayInsideTheWindow) {
    UiRun run(fakes, channel, apiRoot());
    ASSERT_TRUE(run.waitForPath("/home/guide"));
    const QString address = "https://pay.example/" + QString(200 * 1024, 'x');
    for (const QSize size : {QSize(480, 650), QSize(672, 1120)}) {
        SCOPED_TRACE(size.height());
        run.view.resize(size);
        Tools::showToast(run.root->uiKit()->toast(), "支付链接唤起失败: " + address, 600000);
        auto dialog = run.root->env().dialogs->open(StaticDialog::standard("支付链接", address));
        ASSERT_TRUE(waitUntil([&] { return run.root->env().dialogs->openCount() == 1; }, kWaitMs));
        run.settle();
        QQuickItem *bubble = run.find("toast");
        QQuickItem *card = run.find("dialogCard");
        ASSERT_TRUE(bubble && card);
        EXPECT_LT(bubble->height(), size.height() / 3.0);
        EXPECT_GE(card->y(), 0);
        EXPECT_LE(card->y() + card->height(), size.height());
        run.shoot(QStringLiteral("12-long-texts-%1x%2").arg(size.width()).arg(size.height()), dark());
        run.root->env().dialogs->closeTop();
        run.root->uiKit()->toast()->dismiss();
        ASSERT_TRUE(waitUntil([&] { return dialog.isReady(); }, kWaitMs));
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ShellUi, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

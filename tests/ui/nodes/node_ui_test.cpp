// The node screens in the real root view, offscreen, against the reference service in-process:
// the list, a probed row, the ban dialog, the check-in dialogs, the settings page with developer
// mode on and the subscription page, each saved as a screenshot in both themes; and the list's
// pull-to-refresh header driven with the mouse.

#include "DevServer.h"
#include "api/Api.h"
#include "api/CloudApi.h"
#include "data/Global.h"
#include "proxy/ProxyService.h"
#include "common/Settings.h"
#include "ui/OverlayModels.h"
#include "ui/StaticDialog.h"
#include "ui/ThemeManager.h"
#include "ui/UiKit.h"
#include "main/AppRoot.h"
#include "routers/Navigator.h"
#include "support/FakeProxyChannel.h"
#include "support/LogCapture.h"
#include "support/QuickItems.h"
#include "support/Screenshot.h"
#include "support/TestWorld.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"
#include "widgets/node/home/NodeAction.h"
#include "widgets/node/home/NodeHomePage.h"
#include "widgets/node/home/checkin/DailyCheckInAction.h"
#include "widgets/node/home/group/item/ItemAction.h"

#include <QJSValue>
#include <QFont>
#include <QTextLayout>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 30000;

bool shownOnScreen(QQuickItem *item) {
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() == 0)
            return false;
    return true;
}

// One field of a QML `var` property holding an object.
QString field(QQuickItem *item, const char *property, const QString &key) {
    const QVariant v = item->property(property);
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        return v.value<QJSValue>().property(key).toString();
    return v.toMap().value(key).toString();
}

QQuickItem *named(QQuickView &view, const QString &name) {
    return QuickItems::find(view.contentItem(), [&](QQuickItem *i) { return i->objectName() == name; });
}

/// Material icons whose name has no glyph in our table draw nothing (or a stray box): every icon
/// on screen must have one.
QStringList blankIcons(QQuickView &view) {
    QStringList blank;
    for (QQuickItem *i : QuickItems::findAll(view.contentItem(), [](QQuickItem *i) {
             return i->property("name").isValid() && i->property("size").isValid() &&
                    i->property("text").isValid() && shownOnScreen(i);
         }))
        if (i->property("text").toString().isEmpty() && !i->property("name").toString().isEmpty())
            blank << i->property("name").toString();
    return blank;
}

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
        // Each run its own accounts (the device id is fixed), and no endpoint list from the internet.
        server->reset();
        root = std::make_unique<AppRoot>(platform);
        root->env().cloudApi->mirrorLocations.clear();
        root->attach(&view);
        view.show();
    }
    void TearDown() override { root.reset(); }

    Global *global() const { return root->env().global; }
    Navigator *nav() const { return root->env().navigator; }
    Page<NodeState> *nodePage() const {
        auto *scaffold = dynamic_cast<HomeScaffoldPage *>(nav()->pageAt("/home/scaffold"));
        return scaffold ? dynamic_cast<Page<NodeState> *>(scaffold->tab(0).page.get()) : nullptr;
    }
    bool settle() {
        QObject *stack = view.rootObject()->findChild<QObject *>("pageStack");
        if (!waitUntil([&] { return stack && !stack->property("busy").toBool(); }, kWaitMs))
            return false;
        waitUntil([] { return false; }, 450);
        return true;
    }
    bool waitForPath(const QString &path) {
        return waitUntil([&] { return nav()->topPath() == path; }, kWaitMs) && settle();
    }
    void shoot(const QString &name) {
        const QString file =
            QStringLiteral(POMAREL_SCREENSHOT_DIR "/node-%1-%2.png").arg(name, GetParam() ? "dark" : "light");
        const QString error = Screenshot::save(view, file, kWaitMs);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    DialogModel *dialogs() const { return root->uiKit()->dialogs(); }
    bool waitDialogs(int n) {
        return waitUntil([&] { return dialogs()->openCount() == n; }, kWaitMs) && settle();
    }

    /// From the start to the scaffold's node list showing the service's three groups; the guide of
    /// this version counts as seen.
    bool openNodeList() {
        if (!waitUntil(
                [&] { return nav()->topPath() == "/home/guide" || nav()->topPath() == "/home/scaffold"; },
                kWaitMs))
            return false;
        if (nav()->topPath() == "/home/guide")
            nav()->pushReplacementNamed("/home/scaffold");
        return waitForPath("/home/scaffold") &&
               waitUntil([&] { return nodePage() && nodePage()->state().groups.size() == 3; }, kWaitMs);
    }

    static DevServer *server;
    TestWorld fakes;
    FakeProxyChannel channel;
    QQuickView view;
    std::unique_ptr<AppRoot> root;
};
DevServer *NodeUi::server = nullptr;

} // namespace

TEST_P(NodeUi, ListDialogsSettingsAndSubscription) {
    ASSERT_TRUE(openNodeList());
    global()->session().update([](SessionData &d) { d.uiVisible.insert("node_top_announcement", true); });
    nodePage()->dispatch(NodeActionCreator::updateMainUI());
    settle();
    shoot("01-list");
    EXPECT_EQ(blankIcons(view), QStringList());

    // The announcement bar follows the theme: a dark band in the dark theme, the light highlight
    // otherwise, and never the light band on a dark page.
    QQuickItem *bar = named(view, "announcementBar");
    ASSERT_TRUE(bar && shownOnScreen(bar));
    const QColor band = bar->property("color").value<QColor>();
    EXPECT_EQ(band.lightness() < 128, GetParam()) << band.name().toStdString();
    EXPECT_FALSE(named(view, "announcementText")->property("text").toString().isEmpty());

    // A network flag is the country's picture, not a placeholder pixel.
    QQuickItem *networkFlag = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            networkFlag = QuickItems::find(view.contentItem(), [](QQuickItem *i) {
                return field(i, "flag", "kind") == "network" && i->property("status").toInt() == 1;
            });
            return networkFlag != nullptr;
        },
        kWaitMs));
    EXPECT_GT(networkFlag->implicitWidth(), 16) << networkFlag->property("source").toString().toStdString();

    // Every row measured (the demo nodes point at a closed loopback port), and one picked.
    Page<NodeState> *page = nodePage();
    ASSERT_TRUE(
        waitUntil([&] { return page->state().findItem(101)->delay.isValid(); }, kWaitMs));
    page->dispatch(ItemActionCreator::pressItem(page->state().findItem(101)->item));
    page->dispatch(ItemActionCreator::netCollectingItem(102, true));
    settle();
    shoot("02-probed-chosen-collecting");
    // The row being collected turns its star into a spinner, made for that row only.
    const auto spinners = [&] {
        return QuickItems::findAll(view.contentItem(), [](QQuickItem *i) {
                   return QByteArray(i->metaObject()->className()).startsWith("Spinner") && shownOnScreen(i);
               })
            .size();
    };
    EXPECT_EQ(spinners(), 1);
    page->dispatch(ItemActionCreator::netCollectingItem(102, false));
    settle();
    EXPECT_EQ(spinners(), 0);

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
    // The header is the check-in picture, loaded.
    QQuickItem *picture = named(view, "diyHeadPicture");
    ASSERT_TRUE(picture && shownOnScreen(picture));
    EXPECT_EQ(picture->property("status").toInt(), 1) << picture->property("source").toString().toStdString();
    EXPECT_EQ(blankIcons(view), QStringList());
    dialogs()->press(dialogs()->topId(), "yes");
    ASSERT_TRUE(waitUntil(
        [&] { return dialogs()->openCount() == 1 && dialogs()->openSpecs().last().title == "签到成功！"; },
        kWaitMs));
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
    global()->session().update([](SessionData &d) { d.uiVisible.insert("node_settings_rss", true); });
    auto toSettings = nav()->jump("/node/settings");
    ASSERT_TRUE(waitForPath("/node/settings"));
    shoot("07-settings-developer");
    EXPECT_EQ(blankIcons(view), QStringList());
    auto toSubscribe = nav()->jump("/node/settings/subscribe");
    ASSERT_TRUE(waitForPath("/node/settings/subscribe"));
    shoot("08-subscribe");
}

// A check-in that won nothing: its message ends in "~", which stays with the words before it when
// the body wraps, at the smallest and the largest window.
TEST_P(NodeUi, ANotWonCheckInKeepsItsTildeOnItsLastWordsLine) {
    ASSERT_TRUE(openNodeList());
    server->setAccountFlag(root->env().api->deviceId, QStringLiteral("checkin_lose"), true);
    nodePage()->dispatch(DailyCheckInActionCreator::pressDailyCheckIn());
    ASSERT_TRUE(waitDialogs(1));
    dialogs()->press(dialogs()->topId(), "yes");
    ASSERT_TRUE(waitUntil(
        [&] { return dialogs()->openCount() == 1 && dialogs()->openSpecs().last().title == "签到成功！"; },
        kWaitMs));
    const QString message = dialogs()->openSpecs().last().body;
    ASSERT_TRUE(message.contains("没获得") && message.endsWith("~")) << message.toStdString();
    for (const QSize size : {QSize(480, 650), QSize(672, 1000)}) {
        view.resize(size);
        settle();
        QQuickItem *body = QuickItems::find(view.contentItem(), [&](QQuickItem *i) {
            return i->inherits("QQuickText") && i->property("text").toString() == StaticDialog::keepTogether(message);
        });
        ASSERT_TRUE(body && shownOnScreen(body));
        // Laid out as the item lays it out: no line of the body starts with the tilde.
        QTextLayout layout(body->property("text").toString(), body->property("font").value<QFont>());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(body->width());
        layout.endLayout();
        for (int i = 1; i < layout.lineCount(); ++i)
            EXPECT_NE(layout.text().at(layout.lineAt(i).textStart()), QLatin1Char('~'));
        shoot(QStringLiteral("09-checkin-not-won-%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_P(NodeUi, PullToRefreshShowsItsStatesThenGetsOutOfTheWay) {
    ASSERT_TRUE(openNodeList());
    settle();

    QQuickItem *list = named(view, "nodeList");
    ASSERT_TRUE(list && shownOnScreen(list));
    QQuickItem *header = list->property("refreshHeader").value<QQuickItem *>();
    ASSERT_NE(header, nullptr);
    // At rest the header is out of sight: wholly above the list's top edge, where the list clips,
    // and the first row starts right at that edge.
    const auto headerOutOfSight = [&] {
        return !shownOnScreen(header) || header->mapToItem(list, QPointF(0, header->height())).y() <= 0.5;
    };
    const auto firstRowAtTop = [&] {
        const qreal top = list->property("originY").toReal() - list->property("contentY").toReal();
        return qAbs(top) < 0.5;
    };
    EXPECT_TRUE(list->clip());
    EXPECT_EQ(list->property("refreshStatus").toInt(), 0);
    EXPECT_TRUE(headerOutOfSight());
    EXPECT_TRUE(firstRowAtTop());
    shoot("09-list-at-rest");

    // A pull well past the header's height, released: the page refreshes, the header says it is
    // done, then slides away and the list is back at rest.
    const int refreshEndsBefore = nodePage()->state().refreshEnds;
    QList<int> seen;
    const QPoint from = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    for (int dy = 10; dy <= 300; dy += 10) {
        QTest::mouseMove(&view, from + QPoint(0, dy), 10);
        seen << list->property("refreshStatus").toInt();
    }
    EXPECT_TRUE(seen.contains(1)) << "armed once pulled past the header";
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 300), 10);
    EXPECT_EQ(nodePage()->state().refreshEnds, refreshEndsBefore + 1) << "the pull reached the page";
    EXPECT_EQ(list->property("refreshStatus").toInt(), 3);
    EXPECT_EQ(field(header, "look", "text"), "完成更新");
    EXPECT_FALSE(headerOutOfSight()) << "y " << header->y() << " originY "
                                     << list->property("originY").toReal() << " contentY "
                                     << list->property("contentY").toReal();
    shoot("10-refresh-completed");
    ASSERT_TRUE(waitUntil(
        [&] { return list->property("refreshStatus").toInt() == 0 && !list->property("moving").toBool(); },
        kWaitMs));
    EXPECT_TRUE(headerOutOfSight());
    EXPECT_TRUE(firstRowAtTop());
    EXPECT_EQ(list->property("topMargin").toReal(), 0);
    shoot("11-list-after-refresh");
}

// The announcement scrolls only text wider than its lane, and nothing moves while the window is
// hidden or minimised: a client in the tray draws nothing.
TEST_P(NodeUi, AnnouncementScrollsOnlyWhenItOverflowsAndTheWindowIsShown) {
    ASSERT_TRUE(openNodeList());
    global()->session().update([](SessionData &d) { d.uiVisible.insert("node_top_announcement", true); });
    const auto announce = [&](const QString &text) {
        global()->session().setUnread(
            1, QVariantMap{{"message_id", 7}, {"title", "公告"}, {"content", text}, {"concat_text", text}});
        nodePage()->dispatch(NodeActionCreator::updateMainUI());
        settle();
    };
    announce(QString("系统维护通知：今晚部分节点升级。").repeated(6));
    QQuickItem *text = named(view, "announcementText");
    ASSERT_TRUE(text && shownOnScreen(text));
    QObject *scroll = text->parentItem()->findChild<QObject *>("announcementScroll");
    ASSERT_NE(scroll, nullptr);
    const auto running = [&] { return scroll->property("running").toBool(); };
    EXPECT_TRUE(running());
    EXPECT_TRUE(waitUntil([&] { return text->x() < -1; }, 5000)) << "the long text moves";

    struct Case {
        const char *what;
        std::function<void()> act;
        bool scrolls;
    };
    const Case cases[] = {
        {"hidden", [&] { view.hide(); }, false},
        {"shown again", [&] { view.show(); }, true},
        {"minimised", [&] { view.showMinimized(); }, false},
        {"restored", [&] { view.showNormal(); }, true},
    };
    for (const Case &c : cases) {
        c.act();
        EXPECT_TRUE(waitUntil([&] { return running() == c.scrolls; }, 2000)) << c.what;
        if (!c.scrolls) {
            EXPECT_EQ(text->x(), 0) << c.what << ": back at its start";
        }
    }

    announce("今晚维护");
    EXPECT_FALSE(running()) << "text that fits stands still";
    EXPECT_EQ(text->x(), 0);
    EXPECT_TRUE(shownOnScreen(text));
}

// A tooltip belongs to what the pointer is over: while a dialog is open the barrier is, so the
// announcement under it shows none.
TEST_P(NodeUi, AnOpenDialogHidesTheTooltipsUnderIt) {
    ASSERT_TRUE(openNodeList());
    global()->session().update([](SessionData &d) { d.uiVisible.insert("node_top_announcement", true); });
    global()->session().setUnread(1, QVariantMap{{"message_id", 7}, {"title", "公告"}, {"content", "今晚维护"},
                                                 {"concat_text", "今晚维护"}});
    nodePage()->dispatch(NodeActionCreator::updateMainUI());
    settle();
    QQuickItem *bar = named(view, "announcementBar");
    ASSERT_TRUE(bar && shownOnScreen(bar));
    QQuickItem *area = QuickItems::find(bar, [](QQuickItem *i) {
        return i->inherits("QQuickMouseArea") && i->property("hoverEnabled").toBool();
    });
    ASSERT_NE(area, nullptr);
    const QPoint over = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)).toPoint();
    QTest::mouseMove(&view, over, 10);
    ASSERT_TRUE(waitUntil([&] { return area->property("containsMouse").toBool(); }, kWaitMs));

    DialogSpec spec = StaticDialog::standard("连接不成功", "当前套餐无法使用高级节点。");
    auto open = dialogs()->open(spec);
    ASSERT_TRUE(waitDialogs(1));
    QTest::mouseMove(&view, over + QPoint(1, 0), 10);
    EXPECT_TRUE(waitUntil([&] { return !area->property("containsMouse").toBool(); }, kWaitMs));
    shoot("09-dialog-over-a-hovered-bar");
    dialogs()->closeTop();
}

// A long list scrolled from top to bottom reuses header, node and footer rows for one another;
// a reused row must not complain about the fields the other kinds lack.
TEST_P(NodeUi, ScrollingALongListReusesRowsWithoutWarnings) {
    ASSERT_TRUE(openNodeList());
    const QVariantMap sample =
        global()->nodeGroupList().value(0).toMap().value("node_list").toList().value(0).toMap();
    ASSERT_FALSE(sample.isEmpty());
    QVariantList groups;
    for (int g = 0; g < 30; ++g) {
        QVariantList nodes;
        for (int i = 0; i < 10; ++i) {
            QVariantMap node = sample;
            node.insert("node_id", 10000 + g * 10 + i);
            node.insert("name", QString("节点 %1").arg(g * 10 + i));
            nodes << node;
        }
        groups << QVariantMap{{"group_id", 900 + g}, {"name", QString("分组 %1").arg(g)}, {"node_list", nodes}};
    }
    global()->session().update([&](SessionData &d) { d.nodeGroups = groups; });
    nodePage()->dispatch(NodeActionCreator::updateMainUI());
    settle();

    QQuickItem *list = named(view, "nodeList");
    ASSERT_TRUE(list && shownOnScreen(list));
    LogCapture log;
    for (int step = 0; step < 400 && !list->property("atYEnd").toBool(); ++step) {
        list->setProperty("contentY", list->property("contentY").toReal() + 300);
        QTest::qWait(5);
    }
    EXPECT_TRUE(list->property("atYEnd").toBool());
    EXPECT_FALSE(log.has("Unable to assign")) << log.joined().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Themes, NodeUi, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

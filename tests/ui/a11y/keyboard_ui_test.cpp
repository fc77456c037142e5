// The keyboard on the real root view, offscreen, against the reference service in-process: Esc
// goes back and closes dialogs whatever was focused before.

#include "AccessibleCheck.h"
#include "routers/Navigator.h"
#include "ui/ThemeManager.h"
#include "support/ClientUi.h"
#include "support/QuickItems.h"
#include "support/TestService.h"
#include "ui/OverlayModels.h"

#include <QQuickItem>
#include <algorithm>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct KeyboardUi : ::testing::TestWithParam<bool> {
    static void SetUpTestSuite() { server = startTestService(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_NE(server, nullptr);
        server->reset();
        ui = std::make_unique<ClientUi>(server->baseUrl(), GetParam());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ui->view));
    }
    void TearDown() override { ui.reset(); }

    void clickRow(const QString &name) {
        QQuickItem *item = ui->named(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        if (QuickItems::reveal(item))
            ui->settle();
        ui->click(item);
    }
    QString focusedName() const { return AccessibleCheck::nameOf(ui->view.activeFocusItem()); }
    /// Presses Tab (or Shift+Tab) until the focused control's name is `name`; the names passed on
    /// the way, or an empty list when it never came.
    QStringList tabTo(const QString &name, bool back = false) {
        QStringList passed;
        for (int i = 0; i < 300; ++i) {
            key(Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            if (focusedName() == name)
                return passed << name;
            passed << focusedName();
        }
        return {};
    }
    void shoot(const QString &name) {
        const QString file = QStringLiteral(POMAREL_SCREENSHOT_DIR "/a11y-%1-%2.png").arg(name, GetParam() ? "dark" : "light");
        const QString error = ui->shoot(file);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&ui->view, k, modifiers); }

    static std::unique_ptr<DevServer> server;
    std::unique_ptr<ClientUi> ui;
};
std::unique_ptr<DevServer> KeyboardUi::server;

} // namespace

// A field focused on a page that is then closed took the keyboard focus with it: Esc reached no
// handler anywhere until the next start.
TEST_P(KeyboardUi, EscGoesBackAndClosesDialogsAfterAFieldOfAClosedPageWasUsed) {
    ASSERT_TRUE(ui->openScaffold());
    ui->click(ui->named("tabButton1"));
    ASSERT_TRUE(ui->waitFor("menu_/user/account/switch"));
    clickRow("menu_/user/account/switch");
    ASSERT_TRUE(ui->waitForPath("/user/account/switch"));

    QQuickItem *input = ui->named("identifierField")->property("field").value<QQuickItem *>();
    ASSERT_NE(input, nullptr);
    ui->click(input);
    ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); }, ClientUi::waitMs));
    for (const char c : std::string("someone"))
        QTest::keyClick(&ui->view, c);
    ui->click(ui->named("backButton"));
    ASSERT_TRUE(ui->waitForPath("/home/scaffold"));

    auto faq = ui->nav()->jump("/misc/faq");
    ASSERT_TRUE(ui->waitForPath("/misc/faq"));
    key(Qt::Key_Escape);
    ASSERT_TRUE(ui->waitForPath("/home/scaffold")) << "Esc did not go back from the FAQ";

    // The version and the download dialogs of the user tab close on Esc.
    for (const QString row : {"row_版本更新", "row_下载移动端"}) {
        clickRow(row);
        ASSERT_TRUE(waitUntil([&] { return ui->dialogs()->openCount() == 1; }, ClientUi::waitMs)) << row.toStdString();
        ui->settle();
        key(Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return ui->dialogs()->openCount() == 0; }, ClientUi::waitMs))
            << row.toStdString() << " stayed open on Esc";
        ui->settle();
    }
}

// The main screen from the keyboard: Tab passes the node rows, the settings, the tabs and reaches
// the connect button with its ring showing; the arrow keys move between rows; Space and Enter press.
TEST_P(KeyboardUi, TabReachesTheMainScreensControlsArrowsMoveInTheListAndKeysPress) {
    ASSERT_TRUE(ui->openScaffold());
    ui->settle();
    const QStringList passed = tabTo("连接");
    ASSERT_FALSE(passed.isEmpty()) << "Tab never reached the connect button";
    EXPECT_TRUE(passed.contains("连接设置")) << passed.join(" | ").toStdString();
    EXPECT_TRUE(passed.contains("我的")) << passed.join(" | ").toStdString();
    const auto row = std::find_if(passed.begin(), passed.end(), [](const QString &n) { return n.contains(", 延迟"); });
    ASSERT_NE(row, passed.end()) << "no node row on the way: " << passed.join(" | ").toStdString();
    EXPECT_FALSE(passed.contains(QString())) << "a stop without a name: " << passed.join(" | ").toStdString();
    ui->settle();
    shoot("focus-ring-connect");

    // Back to the first node row; Down moves to the next one.
    ASSERT_FALSE(tabTo(*row, true).isEmpty());
    ui->settle();
    shoot("focus-ring-node-row");
    key(Qt::Key_Down);
    EXPECT_NE(focusedName(), *row);
    EXPECT_TRUE(focusedName().contains(", 延迟") || focusedName().startsWith("收藏或取消收藏 ")) << focusedName().toStdString();
    key(Qt::Key_Up);
    EXPECT_EQ(focusedName(), *row);

    // Enter on a row chooses its node; Enter on the connect button connects.
    key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return focusedName().endsWith(", 已选中"); }, ClientUi::waitMs)) << focusedName().toStdString();
    ASSERT_FALSE(tabTo("连接").isEmpty());
    key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return ui->channel.count("startVPN") > 0; }, ClientUi::waitMs));

    // Space on the tab "我的" opens it.
    ASSERT_FALSE(tabTo("我的", true).isEmpty());
    key(Qt::Key_Space);
    EXPECT_TRUE(ui->waitFor("menu_/user/account/switch"));

    // The theme switch, below the fold: scrolled into view with its ring, and Space turns it over.
    ASSERT_FALSE(tabTo("深色模式").isEmpty());
    ui->settle();
    QQuickItem *focused = ui->view.activeFocusItem();
    const QRectF shown = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
    EXPECT_TRUE(QRectF(0, 0, ui->view.width(), ui->view.height()).contains(shown))
        << "the focused switch is out of the window at " << shown.y();
    shoot("focus-ring-switch");
    key(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return ui->root->env().theme->isDark() != GetParam(); }, ClientUi::waitMs));
}

// An open dialog holds the keyboard: Tab goes round its own buttons only, with the ring showing,
// and Enter presses the one focused.
TEST_P(KeyboardUi, TabStaysInsideAnOpenDialogAndEnterPressesItsButton) {
    ASSERT_TRUE(ui->openScaffold());
    ui->click(ui->named("tabButton1"));
    ASSERT_TRUE(ui->waitFor("menu_/user/account/switch"));
    clickRow("row_版本更新");
    ASSERT_TRUE(waitUntil([&] { return ui->dialogs()->openCount() == 1; }, ClientUi::waitMs));
    ui->settle();
    QQuickItem *card = ui->named("dialogCard");
    ASSERT_NE(card, nullptr);
    const auto inCard = [&](QQuickItem *item) {
        for (; item; item = item->parentItem())
            if (item == card)
                return true;
        return false;
    };
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Tab);
        names << focusedName();
        EXPECT_TRUE(inCard(ui->view.activeFocusItem())) << "Tab left the dialog after " << names.join(" | ").toStdString();
    }
    key(Qt::Key_Tab);
    ui->settle();
    shoot("focus-ring-dialog");
    const QString pressed = focusedName();
    EXPECT_FALSE(pressed.isEmpty());
    key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return ui->dialogs()->openCount() == 0; }, ClientUi::waitMs))
        << pressed.toStdString() << " did not close the dialog";
}

INSTANTIATE_TEST_SUITE_P(Themes, KeyboardUi, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

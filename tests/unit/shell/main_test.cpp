/*
 * Checks the window set-up of MyAppPage against the shell world's window and tray: close
 * prevention, tooltip and title, starting size and limits, the Adapt scale, hiding on close, and a
 * scaffold relayout that waits for resizing to settle.
 */
#include "ShellWorld.h"
#include "ui/Adapt.h"
#include "main/MyAppPage.h"
#include "support/Recording.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"
#include "widgets/home/scaffold/ScaffoldAction.h"

#include <gtest/gtest.h>

TEST(MainWindow, SetUpLimitsAndTitle) {
    ShellWorld w;
    Adapt adapt;
    MyAppPage app(w.env, adapt);
    app.attach(nullptr);
    EXPECT_TRUE(w.window.preventClose);
    EXPECT_EQ(w.tray.toolTip, "Pomarel - V1.0");

    w.window.m_size = {500, 900};
    app.setupWindow();
    EXPECT_EQ(w.window.size(), QSize(480, 800)); // Linux and macOS start at 480 × 800
    EXPECT_TRUE(w.window.centered);
    EXPECT_EQ(w.window.minimum, QSize(480, 650));
    EXPECT_EQ(w.window.maximum, QSize(672, 1120));
    EXPECT_TRUE(w.window.visible);
    EXPECT_FALSE(w.window.skipTaskbar);
    EXPECT_EQ(w.window.title, "Pomarel - V1.0");
    // px scales by the width over 750: 100 × 480 / 750 = 64; at 600 it is 80 and at 672 it is
    // 89.6.
    EXPECT_DOUBLE_EQ(adapt.px(100), 64.0);

    w.packageInfo.ver = "2.5.1";
    // The title keeps only the major and minor parts: 2.5.1 becomes V2.5.
    EXPECT_EQ(app.currentTitle(), "Pomarel - V2.5");
}

TEST(MainWindow, ClosingHidesAndResizesRelayOutOnceTheScaffoldExists) {
    ShellWorld w;
    Adapt adapt;
    MyAppPage app(w.env, adapt);
    app.attach(nullptr);
    app.setupWindow();
    emit w.window.closeRequested();
    EXPECT_FALSE(w.window.visible);

    // Before the scaffold: only the metrics follow.
    emit w.window.resized(QSize(600, 900));
    EXPECT_DOUBLE_EQ(adapt.px(100), 80.0);
    app.onWindowResized();

    w.nav.start("/home/scaffold");
    ActionLog log(w.scaffold());
    emit w.window.resized(QSize(672, 1000));
    EXPECT_DOUBLE_EQ(adapt.px(100), 89.6);
    EXPECT_EQ(log.count(ScaffoldAction::updateUI), 0); // not until the resize settles
    ASSERT_TRUE(waitUntil([&] { return log.count(ScaffoldAction::updateUI) == 1; }, 10000));
}

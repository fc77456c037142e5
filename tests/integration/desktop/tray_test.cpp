// The tray on a real X desktop (Xvfb, see with_desktop.sh): with a tray host the icon is embedded
// and shows, a real left click shows the window, a real right click opens the menu with the tray
// entries, and the connection state changes what the icon looks like and its tooltip. Without any
// tray host, closing the window minimises it and the log says why. Screenshots of the screen go
// to POMAREL_SCREENSHOT_DIR/tray-*.png.
#include "desktop/DesktopTrayMenu.h"
#include "host/DesktopWindowManager.h"
#include "host/QtTrayService.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

bool hostIs(const char *name) {
    return qEnvironmentVariable("POMAREL_TRAY_HOST") == QLatin1String(name);
}

QPixmap screen(QRect area = {}) {
    QScreen *s = QGuiApplication::primaryScreen();
    return area.isEmpty() ? s->grabWindow(0)
                          : s->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

void saveScreen(const QString &name) {
    QDir().mkpath(QStringLiteral(POMAREL_SCREENSHOT_DIR));
    const QString file = QStringLiteral(POMAREL_SCREENSHOT_DIR "/tray-%1.png").arg(name);
    EXPECT_TRUE(screen().save(file)) << file.toStdString();
}

/// A real pointer click through the X server (xdotool), at a point of the screen.
void click(QPoint at, int button) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                              "sleep", "0.2", "click", QString::number(button)});
    // The program goes on answering the X server meanwhile: a menu that grabs the pointer on the
    // press must be served before the release comes.
    ASSERT_TRUE(waitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 10000))
        << "xdotool did not end";
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

/// Where trayer's panel is on the screen, as the X server reports it now (trayer's panel window has
/// the class name "panel"); empty while there is none.
QRect trayerPanel() {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {"search", "--classname", "^panel$", "getwindowgeometry", "--shell", "%1"});
    if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0)
        return {};
    QMap<QString, int> values;
    for (const QString &line : QString::fromUtf8(xdotool.readAllStandardOutput()).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).toInt());
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

/// The host's tray and window as the program builds them, with App's tray menu on them.
struct Desktop {
    TestWorld world;
    QtTrayService tray;
    QWindow window;
    DesktopWindowManager manager{window, [this] { return tray.isShown(); }};
    DesktopTrayMenu menu{world.env};
    Desktop() {
        window.resize(480, 800);
        world.env.platform.tray = &tray;
        world.env.platform.window = &manager;
        menu.initTrayMenu();
        tray.setToolTip(QStringLiteral("Pomarel - V1.0"));
    }
};

} // namespace

TEST(TrayOnXEmbedHost, TheIconShowsClicksReachItAndTheStateChangesItsLook) {
    if (!hostIs("trayer"))
        GTEST_SKIP() << "runs under with_desktop.sh trayer";
    ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000)) << "no tray host";
    Desktop d;
    ASSERT_TRUE(d.tray.isShown());
    // Embedded: the host gave the icon its place on the screen, inside trayer's panel. (The icon has
    // a size of its own before that, at the screen's corner, so a size alone tells nothing.)
    QRect panel;
    ASSERT_TRUE(waitUntil([&] {
        panel = trayerPanel();
        const QRect at = d.tray.trayIcon()->geometry();
        return !at.isEmpty() && panel.contains(at);
    }, 15000)) << "icon at " << d.tray.trayIcon()->geometry().x() << "," << d.tray.trayIcon()->geometry().y()
               << ", trayer's panel at " << panel.x() << "," << panel.y() << " " << panel.width() << "x"
               << panel.height();
    const QRect icon = d.tray.trayIcon()->geometry();
    waitUntil([] { return false; }, 500); // let the host paint the embedded icon
    saveScreen("xembed-disconnected");
    const QImage off = screen(icon).toImage();

    // A left click shows the hidden window.
    ASSERT_FALSE(d.window.isVisible());
    click(icon.center(), 1);
    EXPECT_TRUE(waitUntil([&] { return d.window.isVisible(); }, 10000))
        << "left click did not show the window";
    d.window.hide();

    // A right click opens the menu with the tray's entries.
    d.tray.setContextMenu(DesktopTrayMenu::buildMenu({
        .vpnIsOpen = false,
        .localData = {{"selectedProxyMode", 1},
                      {"selectedNode", QVariantMap{{"node_id", 7}, {"name", "东京 01"}}},
                      {"user", QVariantMap{{"email", "user@example.com"}}}},
        .unreadCount = 3,
    }));
    click(icon.center(), 3);
    ASSERT_TRUE(waitUntil([&] { return d.tray.menu()->isVisible(); }, 10000))
        << "right click opened no menu";
    waitUntil([] { return false; }, 300);
    saveScreen("xembed-menu");
    QStringList labels;
    for (const QAction *action : d.tray.menu()->actions()) {
        if (!action->isSeparator())
            labels << action->text();
    }
    EXPECT_EQ(labels.first(), "Pomarel：已断开");
    EXPECT_TRUE(labels.contains("点击连接"));
    EXPECT_TRUE(labels.contains("节点：东京 01"));
    EXPECT_TRUE(labels.contains("智能代理(推荐)"));
    EXPECT_TRUE(labels.contains("未读消息：3"));
    EXPECT_EQ(labels.mid(labels.size() - 2), QStringList({"显示主界面", "退出"}));

    // Picking an entry with the pointer reaches App by its key.
    QSignalSpy picked(&d.tray, &TrayService::menuItemClicked);
    QAction *show = d.tray.menu()->actions().at(d.tray.menu()->actions().size() - 2);
    click(d.tray.menu()->mapToGlobal(d.tray.menu()->actionGeometry(show).center()), 1);
    ASSERT_TRUE(waitUntil([&] { return picked.count() == 1; }, 10000));
    EXPECT_EQ(picked.at(0).at(0).toString(), "show_window");

    // Connected: App's own picture on the tray, as trayer shows it, and the state on the tooltip.
    d.tray.setConnected(true);
    EXPECT_EQ(d.tray.trayIcon()->toolTip(), "Pomarel - V1.0\n已连接");
    EXPECT_TRUE(waitUntil([&] { return screen(icon).toImage() != off; }, 5000)) << "the icon looks the same";
    saveScreen("xembed-connected");
    d.tray.setConnected(false);
    EXPECT_EQ(d.tray.trayIcon()->toolTip(), "Pomarel - V1.0\n已断开");
}

TEST(NoTrayHost, ClosingTheWindowMinimisesItAndTheLogSaysWhy) {
    if (!hostIs("none"))
        GTEST_SKIP() << "runs under with_desktop.sh none";
    Desktop d;
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_FALSE(d.tray.isShown());
    d.manager.setPreventClose(true);
    // App answers a close request by hiding the window.
    QObject::connect(&d.manager, &WindowManager::closeRequested, &d.manager, [&d] { d.manager.hide(); });
    d.manager.show();
    ASSERT_TRUE(waitUntil([&] { return d.window.isExposed(); }, 10000));

    LogCapture log;
    d.window.close();
    EXPECT_TRUE(d.window.isVisible()) << "hidden with no tray to bring it back";
    EXPECT_TRUE(d.window.windowStates().testFlag(Qt::WindowMinimized));
    EXPECT_TRUE(log.has("no tray shows our icon: the window is minimised instead of hidden"))
        << log.joined().toStdString();
}

// The real program on this desktop: its window's title is exactly "Pomarel - V" and the version,
// as the window manager reads it (the platform adds nothing).
TEST(DesktopWindow, TheTitleIsTheProgramAndItsVersionAlone) {
    if (!hostIs("none"))
        GTEST_SKIP() << "checked once, on the desktop without a tray host";
    QTemporaryDir data;
    QProcess tarvix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIX_DATA_DIR", data.filePath("data"));
    env.insert("GSETTINGS_BACKEND", "memory");
    env.insert("HOME", data.path());
    tarvix.setProcessEnvironment(env);
    tarvix.setProcessChannelMode(QProcess::MergedChannels);
    tarvix.start(QStringLiteral(TARVIX_BIN), {"--api-root", "http://127.0.0.1:9"});
    const auto search = [] {
        QProcess xdotool;
        xdotool.start("xdotool", {"search", "--name", "^Pomarel"});
        xdotool.waitForFinished(10000);
        const QString id = QString::fromUtf8(xdotool.readAllStandardOutput()).split('\n').value(0).trimmed();
        if (id.isEmpty())
            return QString();
        QProcess name;
        name.start("xdotool", {"getwindowname", id});
        name.waitForFinished(10000);
        return QString::fromUtf8(name.readAllStandardOutput()).trimmed();
    };
    QString title;
    EXPECT_TRUE(waitUntil([&] { return !(title = search()).isEmpty(); }, 60000))
        << tarvix.readAll().toStdString();
    EXPECT_EQ(title, QStringLiteral("Pomarel - V" POMAREL_VERSION_DISPLAY));
    tarvix.terminate();
    if (!tarvix.waitForFinished(15000))
        tarvix.kill();
}

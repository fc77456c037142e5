/*
 * Checks the host's platform adapters against the real system. The software-rendering decision and
 * the connectivity type read temporary device and route folders and an environment the test picks.
 * The URL opener gets a temporary XDG home with a scheme handler. The window manager and tray
 * service run on real Qt windows and menus. The URL opener tests change process environment
 * variables and set them again at the end.
 */
#include "desktop/DesktopTrayMenu.h"
#include "host/QtSystemServices.h"
#include "host/QtTrayService.h"
#include "host/QtWindowManager.h"
#include "host/Rendering.h"
#include "support/TestWorld.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Creates any missing parent folders first, so a nested path such as config/mimeapps.list can be
// written in one call. A failed ASSERT_TRUE here returns from this helper only, and the calling
// test goes on.
void writeFile(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

#ifdef Q_OS_LINUX
// Each case builds its own device folder and environment and checks one answer. A path ending in a
// slash becomes an empty folder. Any other path becomes an empty file once its parent folder
// exists: "dri/renderD128" gives the folder dri with the file renderD128 inside it.
TEST(Rendering, TheCpuDrawsOnlyWhereNoGpuCouldAndNobodyChoseOtherwise) {
    struct Case {
        const char *name;
        QStringList devices; // paths under the device folder
        QList<std::pair<QString, QString>> env;
        bool softwareOnly;
    };
    // With no choice in the environment, any render node, card or nvidia node means a GPU is
    // present. Mesa's software switch counts "1" and "True" as yes and "0" as no. A named Qt Quick
    // backend or graphics API wins even without devices, while an empty value counts as no choice.
    const QList<Case> cases{
        {"no device folder for GPUs", {}, {}, true},
        {"an empty dri folder", {"dri/"}, {}, true},
        {"something else in dri", {"dri/by-path/"}, {}, true},
        {"a render node", {"dri/renderD128"}, {}, false},
        {"a card without a render node", {"dri/card0"}, {}, false},
        {"NVIDIA's own driver", {"nvidia0"}, {}, false},
        {"Mesa told to draw in software", {"dri/renderD128"}, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, true},
        {"Mesa's yes in words", {"dri/renderD128"}, {{"LIBGL_ALWAYS_SOFTWARE", "True"}}, true},
        {"Mesa told no", {"dri/renderD128"}, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, false},
        {"the user chose a Qt Quick backend", {}, {{"QT_QUICK_BACKEND", "rhi"}}, false},
        {"the user chose a graphics API", {}, {{"QSG_RHI_BACKEND", "opengl"}}, false},
        {"an empty choice is none", {}, {{"QT_QUICK_BACKEND", ""}}, true},
    };
    for (const Case &c : cases) {
        // A fresh folder per case keeps nodes from an earlier case from changing a later answer.
        QTemporaryDir dev;
        ASSERT_TRUE(dev.isValid());
        for (const QString &path : c.devices) {
            if (path.endsWith('/')) {
                ASSERT_TRUE(QDir(dev.path()).mkpath(path));
                continue;
            }
            // For a top-level name such as "nvidia0" the parent path is ".", and mkpath returns
            // true for a folder that already exists.
            ASSERT_TRUE(QDir(dev.path()).mkpath(QFileInfo(path).path()));
            QFile node(dev.filePath(path));
            ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        }
        // A default-constructed QProcessEnvironment is empty, so the test runner's own variables
        // take no part and only the case's pairs are present.
        QProcessEnvironment env;
        for (const auto &[key, value] : c.env)
            env.insert(key, value);
        // All cases share this one check, so the case name goes into the failure message.
        EXPECT_EQ(Rendering::softwareOnly(env, dev.path()), c.softwareOnly) << c.name;
    }
}
#endif

// Feeds fromSysfs a route table and a net folder that the test controls. The first table has no
// default route and gives none. Adding the wlp2s0 line gives ethernet while net holds no folder
// for it. A wireless folder under net/wlp2s0 then turns the answer into wifi.
TEST(LinuxConnectivity, TheDefaultRouteInterfaceDecides) {
    QTemporaryDir dir;
    const QString route = dir.filePath("route");
    const QString net = dir.filePath("net");
    // Every table starts with the column header line, as the kernel's route file does.
    const QByteArray header = "Iface\tDestination\tGateway\tFlags\n";
    writeFile(route, header + "eth0\t0000A8C0\t00000000\t0001\n");
    EXPECT_EQ(LinuxConnectivity::fromSysfs(route, net), Connectivity::Type::none) << "no default route";
    writeFile(route, header + "eth0\t0000A8C0\t00000000\t0001\nwlp2s0\t00000000\t0100A8C0\t0003\n");
    EXPECT_EQ(LinuxConnectivity::fromSysfs(route, net), Connectivity::Type::ethernet);
    QDir().mkpath(net + "/wlp2s0/wireless");
    EXPECT_EQ(LinuxConnectivity::fromSysfs(route, net), Connectivity::Type::wifi);
    // A route file that cannot be read gives none rather than an error.
    EXPECT_EQ(LinuxConnectivity::fromSysfs(dir.filePath("missing"), net), Connectivity::Type::none);
}

// Points the XDG config and data folders at a temporary home that registers one scheme handler.
// canOpen should answer true for that scheme only, and false for an unknown scheme and for text
// that is not a URL. QCoro::waitFor runs each returned task to its end.
TEST(QtUrlOpener, CanOpenAsksForTheSchemesHandler) {
    QTemporaryDir home;
    // The old values are kept so they can be put back at the end of the test.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    writeFile(home.filePath("config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/pomareltest=pomareltest.desktop\n");
    writeFile(home.filePath("data/applications/pomareltest.desktop"),
              "[Desktop Entry]\nType=Application\nName=T\nExec=true %u\nMimeType=x-scheme-handler/pomareltest;\n");
    QtUrlOpener opener;
    EXPECT_TRUE(QCoro::waitFor(opener.canOpen("pomareltest://x")));
    EXPECT_FALSE(QCoro::waitFor(opener.canOpen("pomarelnothing://x")));
    EXPECT_FALSE(QCoro::waitFor(opener.canOpen("not a url")));
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
}

// xdg-open's exit status is the answer: a scheme without a handler (and no browser to fall back
// on) fails, one with a handler opens; what cannot be an address is never handed over.
TEST(QtUrlOpener, OpenReportsWhetherTheSystemHadAHandler) {
    // Besides the temporary home, the system data folders point at a folder that does not exist
    // and BROWSER names no program. That way no handler or browser from the machine can answer for
    // the scheme.
    QTemporaryDir home;
    QMap<QByteArray, QByteArray> saved;
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "BROWSER", "XDG_CURRENT_DESKTOP", "DISPLAY"})
        saved.insert(name, qgetenv(name));
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_DATA_DIRS", home.filePath("none").toUtf8());
    qputenv("BROWSER", "pomarel-no-such-browser");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qputenv("DISPLAY", ":0"); // xdg-open asks for scheme handlers only on a display
    // The handler script writes its first argument into this file, so the file's existence shows
    // the handler really ran.
    const QString marker = home.filePath("opened");
    writeFile(home.filePath("config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/pomareltest=pomareltest.desktop\n");
    const QString handler = home.filePath("handler.sh");
    writeFile(handler, ("#!/bin/sh\necho \"$1\" > '" + marker + "'\n").toUtf8());
    // The desktop entry's Exec line runs the script directly, so the script needs the owner's
    // execute bit.
    QFile::setPermissions(handler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(home.filePath("data/applications/pomareltest.desktop"),
              ("[Desktop Entry]\nType=Application\nName=T\nExec=" + handler +
               " %u\nMimeType=x-scheme-handler/pomareltest;\n")
                  .toUtf8());
    QtUrlOpener opener;
    EXPECT_TRUE(QCoro::waitFor(opener.open("pomareltest://x")));
    // open can report success before the launched handler has written anything, so the test polls
    // for the marker file.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }));
    // An unknown scheme, a string that would read as a command-line option, and text without a
    // scheme must all be refused.
    for (const QString &refused : {QString("pomarelnothing://x"), QString("--help"), QString("no scheme")})
        EXPECT_FALSE(QCoro::waitFor(opener.open(refused))) << refused.toStdString();
    // A variable that was unset before (a null value) is unset again; the others get their old
    // values back.
    for (auto it = saved.begin(); it != saved.end(); ++it)
        it.value().isNull() ? qunsetenv(it.key()) : qputenv(it.key(), it.value());
}

// With prevent-close on, a close coming from the window itself leaves it open and emits
// closeRequested once. The manager's own close hides the window without another request. The size
// set before show is the size the window has once shown.
TEST(QtWindowManager, PreventCloseTurnsTheCloseButtonIntoARequest) {
    QWindow window;
    QtWindowManager manager(window);
    QSignalSpy requests(&manager, &WindowManager::closeRequested);
    manager.setSize(QSize(480, 800));
    manager.setMinimumSize(QSize(480, 650));
    manager.show();
    EXPECT_EQ(manager.size(), QSize(480, 800));

    manager.setPreventClose(true);
    window.close(); // what the window's close button does
    EXPECT_TRUE(manager.isVisible());
    EXPECT_EQ(requests.count(), 1);

    manager.close(); // App's own close goes through
    EXPECT_FALSE(manager.isVisible());
    EXPECT_EQ(requests.count(), 1);
}

// The app's tray menu on the host's real tray: the icon is a picture, and a right press opens the
// menu once (the platform opens the attached menu by itself before it reports the press).
TEST(QtTrayService, TheIconIsAPictureAndARightPressOpensTheMenuOnce) {
    // The tray service goes into the world's platform before DesktopTrayMenu is built, so the menu
    // has this real tray to build on.
    TestWorld world;
    QtTrayService tray;
    world.env.platform.tray = &tray;
    DesktopTrayMenu trayMenu(world.env);
    trayMenu.initTrayMenu();
    // A null pixmap at tray size would mean an icon with nothing to draw.
    EXPECT_FALSE(tray.trayIcon()->icon().pixmap(QSize(22, 22)).isNull());
    // The tray's menu must hold as many actions as the app's initial menu.
    ASSERT_EQ(tray.menu()->actions().size(), DesktopTrayMenu::initialMenu().size());

    QSignalSpy opened(tray.menu(), &QMenu::aboutToShow);
    // The popup does what the platform does with an attached menu. The Context activation that
    // follows must not open the menu again, so aboutToShow stays at one.
    tray.menu()->popup(QPoint(40, 40));
    emit tray.trayIcon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(opened.count(), 1);
    // Hiding the menu leaves no open popup behind after the test.
    tray.menu()->hide();
}

// The main window on a desktop with and without a tray, and the tray's connection state.
#include "ui/Assets.h"
#include "host/DesktopWindowManager.h"
#include "host/QtTrayService.h"
#include "host/RunStateChannel.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QSystemTrayIcon>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Holds a window and its manager, which asks a lambda on each call whether a tray shows the icon,
// so a test can change trayShown halfway through. The window and flag are declared before the
// manager so they exist when the manager is built.
struct Desktop {
    QWindow window;
    bool trayShown = true;
    DesktopWindowManager manager{window, [this] { return trayShown; }};
    Desktop() {
        window.resize(480, 800);
        manager.setPreventClose(true);
    }
};

// A minimised window still counts as visible, so the tests check the state flag separately.
bool minimised(const QWindow &w) {
    return w.windowStates().testFlag(Qt::WindowMinimized);
}

/// Answers every call with the value it was told, and keeps the receiver of its events.
class ScriptedChannel : public ProxyChannel {
public:
    // Every invokeMethod answers with this reply, whatever the method or arguments; tests set it
    // before each call.
    ChannelReply next = ChannelReply::ofValue(true);
    // Holds whatever receiver the wrapper installs, so a test can fire host events through it or
    // check that it was cleared.
    EventReceiver receiver;
    QCoro::Task<ChannelReply> invokeMethod(QString, QVariantMap) override { co_return next; }
    void setEventReceiver(EventReceiver r) override { receiver = std::move(r); }
};

} // namespace

// hide() depends on the tray at the moment of the call: with one it hides the window, and without
// one it minimises and logs the reason, because a hidden window could not be reached again.
TEST(DesktopWindowManager, WithATrayHidingHidesWithoutOneItMinimisesAndSaysWhy) {
    Desktop d;
    d.manager.show();
    ASSERT_TRUE(d.window.isVisible());
    d.manager.hide();
    EXPECT_FALSE(d.window.isVisible()) << "the tray brings it back";

    d.manager.show();
    // Turned off after show(), so only the next hide() takes the no-tray path; the capture starts
    // first so it catches the warning that hide() logs.
    d.trayShown = false;
    LogCapture log;
    d.manager.hide();
    EXPECT_TRUE(d.window.isVisible()) << "with nothing to bring it back, it must stay reachable";
    EXPECT_TRUE(minimised(d.window));
    EXPECT_TRUE(log.has("no tray shows our icon")) << log.joined().toStdString();

    // Shown again (a second launch, or the task bar), it comes back in its normal state.
    d.manager.show();
    EXPECT_FALSE(minimised(d.window));
    EXPECT_TRUE(d.window.isVisible());
}

// The same sequence runs with and without a tray: startHidden() makes the start-up's own show()
// calls keep the window hidden or minimised until the event loop has run once.
TEST(DesktopWindowManager, AStartWithMinimizedStaysOutOfSightThroughTheStartUp) {
    for (const bool tray : {true, false}) {
        Desktop d;
        d.trayShown = tray;
        d.manager.startHidden();
        d.manager.show(); // the start-up's own shows
        d.manager.show();
        if (tray) {
            EXPECT_FALSE(d.window.isVisible()) << "hidden in the tray";
        } else {
            EXPECT_TRUE(d.window.isVisible()) << "no tray: minimised, still reachable";
            EXPECT_TRUE(minimised(d.window));
        }
        LogCapture log;
        // The start-up counts as finished once pending events are processed; the "started
        // minimized" line is logged here, so the capture is created just before.
        QCoreApplication::processEvents(); // the event loop runs: the start-up is over
        EXPECT_TRUE(log.has("started minimized")) << log.joined().toStdString();
        // After the start-up, show() works normally again: visible and not minimised in both
        // cases.
        d.manager.show(); // the tray's click, or a second launch
        EXPECT_TRUE(d.window.isVisible()) << "tray " << tray;
        EXPECT_FALSE(minimised(d.window)) << "tray " << tray;
    }
}

// RunStateChannel sits between App and the host channel. Setting its receiver installs one on the
// host that forwards each event, and setting an empty one clears the host's receiver too.
TEST(RunStateChannel, TheHostsEventsReachAppsReceiver) {
    ScriptedChannel host;
    RunStateChannel channel(host, [](bool) {});
    QStringList heard;
    channel.setEventReceiver([&heard](const ChannelEvent &e) { heard << e.name; });
    ASSERT_TRUE(host.receiver) << "the wrapper kept App's receiver to itself";
    host.receiver(ChannelEvent{QStringLiteral("vpnExited"), {}});
    EXPECT_EQ(heard, QStringList{"vpnExited"});
    channel.setEventReceiver({}); // removing it removes it below
    EXPECT_FALSE(host.receiver);
}

// Before any call the tooltip is the text that was set plus a second line for the disconnected
// state; the disconnected picture is captured for comparison later.
TEST(QtTrayService, TheIconAndTooltipFollowTheRunStateTheChannelReports) {
    QtTrayService tray;
    tray.setIcon(Assets::localPath(QStringLiteral("assets/images/tray_icon.png")));
    tray.setToolTip(QStringLiteral("Pomarel - V1.0"));
    const auto picture = [&] { return tray.trayIcon()->icon().pixmap(QSize(32, 32)).toImage(); };
    EXPECT_EQ(tray.trayIcon()->toolTip(), "Pomarel - V1.0\n已断开");
    const QImage off = picture();

    ScriptedChannel host;
    // The wrapper reports the run state through this callback, which drives the tray.
    RunStateChannel channel(host, [&tray](bool on) { tray.setConnected(on); });
    const struct {
        const char *method;
        ChannelReply reply;
        bool connectedAfter;
    } calls[] = {
        {"startVPN", ChannelReply::ofValue(true), true},
        {"serviceIsReady", ChannelReply::ofValue(false), true},                   // not about the run state
        {"checkVpnIsOpen", ChannelReply::ofError("broken"), true},                // an error tells nothing
        {"checkVpnIsOpen", ChannelReply::ofValue(QStringLiteral("false")), true}, // nor another type
        {"stopVPN", ChannelReply::ofValue(false), false},
        {"checkVpnIsOpen", ChannelReply::ofValue(true), true},
    };
    // Only a boolean reply to startVPN, stopVPN or checkVpnIsOpen changes the state:
    // serviceIsReady, an error, and a string "false" all leave it connected, while stopVPN with
    // false disconnects and checkVpnIsOpen with true reconnects.
    for (const auto &c : calls) {
        host.next = c.reply;
        QCoro::waitFor(channel.invokeMethod(c.method, {}));
        EXPECT_EQ(tray.isConnected(), c.connectedAfter) << c.method;
    }
    // After the last row the tray is connected, so the tooltip's second line has changed to the
    // connected text.
    EXPECT_EQ(tray.trayIcon()->toolTip(), "Pomarel - V1.0\n已连接");

    const QImage on = picture();
    ASSERT_FALSE(on.isNull());
    // The connected icon is exactly the asset's own 32x32 pixmap, and the disconnected one is a
    // different image derived from it.
    EXPECT_NE(on, off) << "connected and disconnected look different";
    EXPECT_EQ(on, QIcon(Assets::localPath(QStringLiteral("assets/images/tray_icon.png")))
                      .pixmap(QSize(32, 32))
                      .toImage())
        << "connected shows App's picture itself";
}

/*
 * Wires a TestWorld's fakes and services into its Env by address, so the Env is usable only while
 * that world lives. Also provides a polling wait that keeps the event loop running.
 */
#include "support/TestWorld.h"

#include "common/Settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

TestWorld::TestWorld()
    : settings(std::make_unique<Settings>(preferences)) {
    env.platform.preferences = &preferences;
    env.platform.tray = &tray;
    env.platform.window = &window;
    env.platform.clipboard = &clipboard;
    env.platform.urlOpener = &urlOpener;
    env.platform.autostart = &autostart;
    env.platform.deviceInfo = &deviceInfo;
    env.platform.deviceId = &deviceId;
    env.platform.connectivity = &connectivity;
    env.platform.screen = &screen;
    env.platform.packageInfo = &packageInfo;
    env.broadcaster = &broadcaster;
    env.session = &session;
    env.clock = &clock;
    env.random = &random;
    env.toast = &toast;
    env.dialogs = &dialogs;
    env.loading = &loading;
    env.settings = settings.get();
}

TestWorld::~TestWorld() = default;

bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
    // done is tested before the deadline, so a condition already true returns true even with a
    // zero timeout.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Flushes deleteLater requests on each pass, so objects scheduled for deletion are
        // destroyed during the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A short sleep keeps the poll from spinning the processor.
        QThread::msleep(1);
    }
    return true;
}

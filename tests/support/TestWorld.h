#pragma once

#include "framework/Broadcaster.h"
#include "common/Env.h"
#include "session/Session.h"
#include "support/Fakes.h"

#include <memory>

class Settings;

/// A fresh world per test: every platform service faked, a manual clock, scripted random draws,
/// and the services App builds from them. Tests add the real services they need.
struct TestWorld {
    TestWorld();
    ~TestWorld();

    FakePreferences preferences;
    FakeTray tray;
    FakeWindow window;
    FakeClipboard clipboard;
    FakeUrlOpener urlOpener;
    FakeAutostart autostart;
    FakeDeviceInfo deviceInfo;
    FakeDeviceId deviceId;
    FakeConnectivity connectivity;
    FakeScreen screen;
    FakePackageInfo packageInfo;
    FakeToast toast;
    FakeDialogs dialogs;
    FakeLoading loading;
    ManualClock clock;
    ScriptedRandom random;
    Broadcaster broadcaster;
    Session session;
    std::unique_ptr<Settings> settings;
    Env env;
};

/// Runs the event loop until `done()` or `timeoutMs` passes; true when done.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

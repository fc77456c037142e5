/*
 * Fake platform services for tests. Each one overrides a platform interface and either stores what
 * it was given in public fields for the test to read, or returns what the test placed in public
 * fields. Counters and flags record how often and whether calls happened. The failWrites,
 * failWrite and failOpen flags make operations report failure without changing any state.
 * FakeDialogs and ManualClock keep suspended coroutines until the test calls press() or advance().
 */
#pragma once

#include "common/Clock.h"
#include "common/Random.h"
#include "platform/Preferences.h"
#include "platform/Autostart.h"
#include "platform/SystemServices.h"
#include "platform/TrayService.h"
#include "platform/UiServices.h"
#include "platform/WindowManager.h"

#include <QHash>
#include <coroutine>
#include <QObject>
#include <QStringList>
#include <deque>
#include <map>

/// In-memory preferences; `failWrites` makes every write fail.
class FakePreferences : public Preferences {
public:
    std::optional<QString> getString(const QString &key) const override;
    bool setString(const QString &key, const QString &value) override;
    bool remove(const QString &key) override;
    bool clear() override;
    // Tests may seed or read this directly; getString sees entries inserted here without any
    // setString call.
    QHash<QString, QString> values;
    bool failWrites = false;
};

class FakeTray : public TrayService {
    Q_OBJECT
public:
    bool isAvailable() const override { return true; }
    void setIcon(const QString &iconPath) override { icon = iconPath; }
    void setToolTip(const QString &text) override { toolTip = text; }
    // The menu is replaced on every call, while menuUpdates counts the calls, so resending an
    // unchanged menu still shows.
    void setContextMenu(const QList<TrayMenuItem> &items) override { menu = items; ++menuUpdates; }
    void popUpContextMenu() override { ++popUps; }
    void destroy() override { destroyed = true; }
    QString icon, toolTip;
    QList<TrayMenuItem> menu;
    int menuUpdates = 0, popUps = 0;
    bool destroyed = false;
};

class FakeWindow : public WindowManager {
    Q_OBJECT
public:
    void setSize(QSize s) override { m_size = s; }
    QSize size() const override { return m_size; }
    // Minimum and maximum are only stored; they never limit setSize.
    void setMinimumSize(QSize s) override { minimum = s; }
    void setMaximumSize(QSize s) override { maximum = s; }
    void center() override { centered = true; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    void focus() override { ++focusCount; }
    bool isVisible() const override { return visible; }
    void setTitle(const QString &t) override { title = t; }
    void setSkipTaskbar(bool skip) override { skipTaskbar = skip; }
    void setPreventClose(bool p) override { preventClose = p; }
    bool isPreventClose() const override { return preventClose; }
    // Closing only sets `closed`; `visible` keeps its value.
    void close() override { closed = true; }
    QSize m_size{480, 800}, minimum, maximum;
    QString title;
    bool visible = false, centered = false, skipTaskbar = false, preventClose = false, closed = false;
    int focusCount = 0;
};

class FakeClipboard : public Clipboard {
public:
    void setText(const QString &t) override { text = t; }
    QString text;
};

/// The desktop's start-at-login entry, as a flag; `failWrite` makes every change fail.
class FakeAutostart : public Autostart {
public:
    bool isEnabled() const override { return enabled; }
    // With failWrite set, `enabled` keeps its value and false is returned.
    bool setEnabled(bool on) override {
        if (failWrite)
            return false;
        enabled = on;
        return true;
    }
    bool enabled = false;
    bool failWrite = false;
};

class FakeUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> canOpen(QString url) override;
    QCoro::Task<bool> open(QString url) override;
    // Only successful opens are added, in call order.
    QStringList opened;
    QStringList openable; // schemes or whole addresses that can be opened; empty: everything
    bool failOpen = false;
};

class FakeDeviceInfo : public DeviceInfo {
public:
    DeviceInfoData read() const override { return data; }
    DeviceInfoData data{"Debian GNU/Linux", "12 (bookworm)", "6.1.0-test", "Test Machine", "tester", 2,
                        qint64(24) * 1024 * 1024 * 1024};
};

class FakeDeviceId : public DeviceIdProvider {
public:
    QString machineId() const override { return id; }
    QString id = "0123456789abcdef0123456789abcdef";
};

class FakeConnectivity : public Connectivity {
public:
    Type type() const override { return value; }
    Type value = Type::ethernet;
};

class FakeScreen : public ScreenInfo {
public:
    double devicePixelRatio() const override { return ratio; }
    double ratio = 1.0;
};

class FakePackageInfo : public PackageInfo {
public:
    QString version() const override { return ver; }
    QString buildNumber() const override { return build; }
    QString ver = "1.0.0", build = "100";
};

class FakeToast : public ToastService {
public:
    void show(const QString &text, int autoHideMs) override {
        // Texts and durations are appended together, so the same index pairs a toast with its
        // auto-hide time.
        texts << text;
        durations << autoHideMs;
    }
    QStringList texts;
    QList<int> durations;
};

/// Dialogs answered by the test: queue the keys to press, or press later with `press()`, which
/// resumes the waiting effect at once.
class FakeDialogs : public DialogService {
public:
    QCoro::Task<QString> open(DialogSpec spec) override;
    // Closing goes through press() with an empty key: it answers the oldest waiting dialog, or
    // runs onStayingPress when its spec stays open on the empty key.
    void closeTop() override { press(QString()); }
    // Counts only dialogs still waiting; those answered from autoPress never count.
    int openCount() const override { return static_cast<int>(m_waiting.size()); }
    /// Answers the oldest waiting dialog (or, for a key its spec stays open on, runs its
    /// `onStayingPress` and leaves it waiting).
    void press(const QString &key);
    // Every spec passed to open(), including those answered at once.
    QList<DialogSpec> shown;
    std::deque<QString> autoPress; // answered at once, in order

private:
    struct Waiting {
        std::coroutine_handle<> handle;
        // Points into the suspended open() frame, valid until that frame is resumed.
        QString *answer;
        DialogSpec spec;
    };
    std::deque<Waiting> m_waiting;
};

class FakeLoading : public LoadingService {
public:
    void show(const QString &text) override {
        showing = true;
        lastText = text;
        // Counts every call, including repeated calls while already showing.
        ++shows;
    }
    // lastText is kept after hiding.
    void hide() override { showing = false; }
    bool isShowing() const override { return showing; }
    bool showing = false;
    QString lastText;
    int shows = 0;
};

/// A clock the test moves by hand; sleepers wake in deadline order, synchronously, as time passes them.
class ManualClock : public Clock {
public:
    qint64 nowMs() const override { return now; }
    QCoro::Task<> sleep(int ms) override;
    void advance(qint64 ms);
    int sleepers() const { return static_cast<int>(m_waiters.size()); }
    qint64 now = 1'700'000'000'000;

private:
    // Keyed by deadline; sleepers with equal deadlines stay in the order they went to sleep.
    std::multimap<qint64, std::coroutine_handle<>> m_waiters;
};

/// Random draws scripted by the test; falls back to `low` when the script is empty.
class ScriptedRandom : public Random {
public:
    int randInt(int low, int high) override;
    std::deque<int> script;
    // Each requested range in call order, recorded whether or not the script supplied the value.
    QList<QPair<int, int>> calls;
};

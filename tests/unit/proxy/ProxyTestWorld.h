#pragma once

#include "ScriptedChannel.h"
#include "common/Global.h"
#include "common/Network.h"
#include "common/ProxyService.h"
#include "common/desktop/DesktopTrayMenu.h"
#include "support/TestWorld.h"

#include <QCoroTask>
#include <memory>
#include <optional>

/// Actions of a stand-in node page, broadcast by the proxy service after a switch.
enum class StandInNodeAction { updateMainUI };

/// The test world with the proxy control services built on it: a scripted channel, a stand-in
/// scaffold registered as scaffoldContext, and a second page that sees broadcasts.
struct ProxyWorld : TestWorld {
    ProxyWorld();
    ~ProxyWorld();

    /// Selects a node in the local data.
    void selectNode(qint64 id, const QString &name = "香港 01");
    /// Marks the first global data as loaded (the tray shows the full menu from then on).
    void loadGlobalData(qint64 unread = 0);
    int updateMainUiBroadcasts() const;
    /// Lets queued work run and moves the clock on in small steps until `done()`.
    bool runClockUntil(const std::function<bool()> &done, int stepMs = 10);

    ScriptedChannel channel;
    std::unique_ptr<Global> global;
    std::unique_ptr<ProxyService> proxy;
    std::unique_ptr<DesktopTrayMenu> trayMenu;
    std::unique_ptr<RecordingPage> scaffold;
    std::unique_ptr<RecordingPage> nodePage;
    int quits = 0;
};

/// Keeps the outcome of a task for the test to read once it is done.
template <class T> struct Outcome {
    bool done = false;
    T value{};
};

template <class T> QCoro::Task<> captureInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    out->value = co_await task;
    out->done = true;
}

template <class T> std::shared_ptr<Outcome<T>> track(QCoro::Task<T> task) {
    auto out = std::make_shared<Outcome<T>>();
    captureInto(std::move(task), out);
    return out;
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::shared_ptr<bool> done) {
    co_await task;
    *done = true;
}

inline std::shared_ptr<bool> track(QCoro::Task<> task) {
    auto done = std::make_shared<bool>(false);
    captureVoid(std::move(task), done);
    return done;
}

/*
 * Records each call, hands back the next scripted reply (or "not implemented") after a zero-time
 * sleep, and reads the recorded calls and actions back for the tests.
 */
#include "ScriptedChannel.h"

#include "common/ScaffoldActions.h"

#include <QCoroTimer>
#include <chrono>

QCoro::Task<ChannelReply> ScriptedChannel::invokeMethod(QString method, QVariantMap arguments) {
    calls << Call{method, arguments};
    ChannelReply next = ChannelReply::notImplemented();
    if (!replies.empty()) {
        next = replies.front();
        replies.pop_front();
    }
    // The zero-time sleep makes the reply arrive through the event loop instead of at once.
    QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turn;
    co_return next;
}

QStringList ScriptedChannel::methods() const {
    QStringList names;
    for (const Call &c : calls)
        names << c.method;
    return names;
}

// Actions without a payload of the right type are skipped.
QList<bool> RecordingPage::switching() const {
    QList<bool> out;
    for (const Action &a : actions)
        if (a.is(ScaffoldAction::switchingProxy) && a.payload<bool>())
            out << *a.payload<bool>();
    return out;
}

QList<int> RecordingPage::tabPresses() const {
    QList<int> out;
    for (const Action &a : actions)
        if (a.is(ScaffoldAction::pressTabButton) && a.payload<int>())
            out << *a.payload<int>();
    return out;
}

/*
 * Records every call, then picks its reply: the oldest scripted reply if there is one; otherwise,
 * unless scriptedOnly is set, a simulated core state for startVPN, stopVPN and checkVpnIsOpen;
 * otherwise "not implemented". A zero-length sleep then makes each reply arrive after a turn of
 * the event loop.
 */
#include "support/FakeProxyChannel.h"

#include <QCoroTimer>
#include <chrono>

QCoro::Task<ChannelReply> FakeProxyChannel::invokeMethod(QString method, QVariantMap arguments) {
    calls << Call{method, arguments};
    ChannelReply next = ChannelReply::notImplemented();
    // A scripted reply neither reads nor changes `running`.
    if (!replies.empty()) {
        next = replies.front();
        replies.pop_front();
    } else if (!scriptedOnly) {
        if (method == QLatin1String("startVPN"))
            running = startSucceeds;
        else if (method == QLatin1String("stopVPN"))
            running = false;
        if (method == QLatin1String("startVPN") || method == QLatin1String("stopVPN") ||
            method == QLatin1String("checkVpnIsOpen"))
            next = ChannelReply::ofValue(running);
    }
    QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turn;
    // The reply was already chosen above, so releasing `holdChecks` delivers the state from when
    // the check was asked.
    while (holdChecks && method == QLatin1String("checkVpnIsOpen")) {
        QCoro::Task<> wait = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await wait;
    }
    co_return next;
}

QStringList FakeProxyChannel::methods() const {
    QStringList names;
    for (const Call &c : calls)
        names << c.method;
    return names;
}

#pragma once

#include "platform/ProxyChannel.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <deque>

/// The proxy channel of the tests: a host whose core runs after startVPN (when starts succeed) and
/// stops after stopVPN, answering checkVpnIsOpen with that. Replies scripted in `replies` take
/// precedence, one per call in order. Every call is recorded, and every reply arrives through the
/// event loop like the host's.
class FakeProxyChannel : public QObject, public ProxyChannel {
    Q_OBJECT
public:
    struct Call {
        QString method;
        QVariantMap arguments;
    };
    QCoro::Task<ChannelReply> invokeMethod(QString method, QVariantMap arguments) override;

    void setEventReceiver(EventReceiver receiver) override { m_receiver = std::move(receiver); }
    /// The host reports an event, as on App's thread.
    void sendEvent(const QString &name, const QVariantMap &details = {}) {
        if (m_receiver)
            m_receiver(ChannelEvent{name, details});
    }

    /// Scripts the next reply.
    void reply(bool value) { replies.push_back(ChannelReply::ofValue(value)); }
    QStringList methods() const;
    int count(const QString &method) const { return static_cast<int>(methods().count(method)); }

    std::deque<ChannelReply> replies;
    QList<Call> calls;
    bool running = false;
    bool startSucceeds = true;
    /// With `scriptedOnly`, a call without a scripted reply gets "not implemented".
    bool scriptedOnly = false;
    /// While true, answers to checkVpnIsOpen wait (made when asked, delivered when released).
    bool holdChecks = false;

private:
    EventReceiver m_receiver;
};

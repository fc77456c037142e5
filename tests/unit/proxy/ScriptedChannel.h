#pragma once

#include "framework/PageBase.h"
#include "platform/ProxyChannel.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <deque>

/// A proxy channel whose replies the test scripts, one per call in order. Replies arrive through
/// the event loop like the host's. With no reply scripted the call gets "not implemented".
class ScriptedChannel : public QObject, public ProxyChannel {
    Q_OBJECT
public:
    struct Call {
        QString method;
        QVariantMap arguments;
    };
    QCoro::Task<ChannelReply> invokeMethod(QString method, QVariantMap arguments) override;

    void reply(bool value) { replies.push_back(ChannelReply::ofValue(value)); }
    QStringList methods() const;

    std::deque<ChannelReply> replies;
    QList<Call> calls;
};

/// Stands in for the home scaffold: records what is dispatched to it.
class RecordingPage : public PageBase {
    Q_OBJECT
public:
    using PageBase::PageBase;
    void dispatch(const Action &action) override { actions.push_back(action); }
    /// Payloads of the switching actions received, in order.
    QList<bool> switching() const;
    QList<int> tabPresses() const;
    std::vector<Action> actions;

protected:
    void markDead() override {}
};

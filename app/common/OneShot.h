#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>

/// A value handed once to the one coroutine that waits for it. Waiting on a signal that many
/// waiters share breaks when it fires twice before the first waiter has resumed (the second
/// queued call reaches a waiter that is gone); each waiter here has its own.
class OneShot : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    /// The first value counts; later ones are ignored.
    void settle(const QVariant &value);
    bool isSettled() const { return m_settled; }
    /// Completes with the value, at once when it is already there.
    QCoro::Task<QVariant> wait();

signals:
    void settled();

private:
    bool m_settled = false;
    QVariant m_value;
};

/*
 * Stores the first settled value before emitting, so a waiter resumed by the signal, or one
 * arriving later, returns it.
 */
#include "common/OneShot.h"

#include <QCoroSignal>

void OneShot::settle(const QVariant &value) {
    if (m_settled)
        return;
    m_settled = true;
    m_value = value;
    emit settled();
}

QCoro::Task<QVariant> OneShot::wait() {
    if (!m_settled) {
        auto signal = qCoro(this, &OneShot::settled);
        co_await signal;
    }
    co_return m_value;
}

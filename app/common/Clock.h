#pragma once

#include <QCoro/QCoroTask>
#include <QtGlobal>

/// Wall clock and timers as the services see them; tests replace it with a manual clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const;
    qint64 nowSeconds() const { return nowMs() / 1000; }
    /// Completes after `ms` milliseconds on the UI thread's event loop.
    virtual QCoro::Task<> sleep(int ms);
};

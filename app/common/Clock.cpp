/*
 * Wall-clock time, event-loop sleeps and random integers.
 */
#include "common/Clock.h"

#include "common/Random.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>
#include <chrono>

qint64 Clock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<> Clock::sleep(int ms) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(std::max(ms, 0)));
}

int Random::randInt(int low, int high) {
    // bounded excludes high, so randInt(1, 4) gives 1 to 3; an empty or reversed range returns
    // low.
    if (high <= low)
        return low;
    return QRandomGenerator::global()->bounded(low, high);
}

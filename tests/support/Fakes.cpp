/*
 * Gives the fakes their behaviour: writes that can be made to fail, a URL opener with an allow
 * list, dialogs the test answers, a manual clock and scripted random draws. Dialogs and the clock
 * suspend the calling coroutine with a small awaiter that hands its handle to the fake. press()
 * and advance() resume it synchronously on the test's own stack, so the awaiting code runs before
 * they return.
 */
#include "support/Fakes.h"

#include <QUrl>

std::optional<QString> FakePreferences::getString(const QString &key) const {
    auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

bool FakePreferences::setString(const QString &key, const QString &value) {
    if (failWrites)
        return false;
    values.insert(key, value);
    return true;
}

bool FakePreferences::remove(const QString &key) {
    if (failWrites)
        return false;
    values.remove(key);
    return true;
}

bool FakePreferences::clear() {
    if (failWrites)
        return false;
    values.clear();
    return true;
}

QCoro::Task<bool> FakeUrlOpener::canOpen(QString url) {
    if (openable.isEmpty())
        co_return true;
    co_return openable.contains(url) || openable.contains(QUrl(url).scheme());
}

QCoro::Task<bool> FakeUrlOpener::open(QString url) {
    if (failOpen)
        co_return false;
    opened << url;
    co_return true;
}

namespace {

// Suspends the calling coroutine and hands its handle to `park`; the fake resumes it directly.
template <class Park> struct Parked {
    Park park;
    // Never ready, so every co_await suspends and hands its handle over.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { park(h); }
    void await_resume() const noexcept {}
};
template <class Park> Parked<Park> parked(Park p) {
    return Parked<Park>{std::move(p)};
}

} // namespace

QCoro::Task<QString> FakeDialogs::open(DialogSpec spec) {
    shown << spec;
    if (!autoPress.empty()) {
        QString key = autoPress.front();
        autoPress.pop_front();
        co_return key;
    }
    QString answer;
    // `answer` lives in this suspended frame; press() writes through the pointer before resuming,
    // which is why the pointer stays valid.
    co_await parked([this, &answer, &spec](std::coroutine_handle<> h) { m_waiting.push_back({h, &answer, spec}); });
    co_return answer;
}

void FakeDialogs::press(const QString &key) {
    if (m_waiting.empty())
        return;
    // A key the spec stays open on leaves the dialog waiting at the front.
    if (m_waiting.front().spec.onStayingPress && m_waiting.front().spec.staysOpenOn.contains(key)) {
        const auto act = m_waiting.front().spec.onStayingPress;
        act(key);
        return;
    }
    // Copied and popped before resuming, because the resumed code may open another dialog and push
    // onto the same queue.
    const Waiting w = m_waiting.front();
    m_waiting.pop_front();
    *w.answer = key;
    w.handle.resume();
}

QCoro::Task<> ManualClock::sleep(int ms) {
    // A negative delay counts as zero, so sleep(-5) wakes on the next advance(0).
    const qint64 deadline = now + std::max(ms, 0);
    co_await parked([this, deadline](std::coroutine_handle<> h) { m_waiters.emplace(deadline, h); });
}

void ManualClock::advance(qint64 ms) {
    const qint64 target = now + ms;
    // Sleepers wake in deadline order, and each sees `now` at its own deadline. With now=0 and
    // sleepers at 100 and 300, advance(200) wakes the first at now=100, then sets now=200 and
    // leaves the second. A sleeper that sleeps again before the target wakes within the same call.
    while (!m_waiters.empty() && m_waiters.begin()->first <= target) {
        auto first = m_waiters.begin();
        now = std::max(now, first->first);
        const std::coroutine_handle<> h = first->second;
        m_waiters.erase(first);
        h.resume();
    }
    now = target;
}

int ScriptedRandom::randInt(int low, int high) {
    calls << qMakePair(low, high);
    if (script.empty())
        return low;
    // Script values are returned as they are, without being checked against low and high.
    const int v = script.front();
    script.pop_front();
    return v;
}

#include "support/Fakes.h"

#include <QCoroSignal>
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

bool FakeUrlOpener::open(const QString &url) {
    if (failOpen)
        return false;
    opened << url;
    return true;
}

QCoro::Task<QString> FakeDialogs::open(DialogSpec spec) {
    shown << spec;
    if (!autoPress.empty()) {
        QString key = autoPress.front();
        autoPress.pop_front();
        co_return key;
    }
    const int id = m_nextId++;
    m_waiting.push_back(id);
    ++m_open;
    for (;;) {
        const auto [answeredId, key] = co_await qCoro(this, &FakeDialogs::answered);
        if (answeredId == id) {
            --m_open;
            co_return key;
        }
    }
}

void FakeDialogs::press(const QString &key) {
    if (m_waiting.empty())
        return;
    const int id = m_waiting.front();
    m_waiting.pop_front();
    emit answered(id, key);
}

QCoro::Task<> ManualClock::sleep(int ms) {
    const quint64 id = m_nextId++;
    m_waiters.emplace(now + std::max(ms, 0), id);
    for (;;) {
        const quint64 woken = co_await qCoro(this, &ManualClock::woke);
        if (woken == id)
            co_return;
    }
}

void ManualClock::advance(qint64 ms) {
    const qint64 target = now + ms;
    while (!m_waiters.empty() && m_waiters.begin()->first <= target) {
        auto first = m_waiters.begin();
        now = std::max(now, first->first);
        const quint64 id = first->second;
        m_waiters.erase(first);
        emit woke(id);
    }
    now = target;
}

int ScriptedRandom::randInt(int low, int high) {
    calls << qMakePair(low, high);
    if (script.empty())
        return low;
    const int v = script.front();
    script.pop_front();
    return v;
}

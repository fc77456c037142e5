#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <map>
#include <mutex>

/// Remembers the sealed requests (client token and sealed text) already served while their client
/// token is still accepted, so that a captured request cannot be sent again to buy, redeem or
/// register a second time. Its lock is a leaf: nothing else is locked while it is held.
class ReplayGuard {
public:
    /// `capacity`: the most requests remembered at once.
    explicit ReplayGuard(int capacity);

    enum class Verdict { fresh, replay, full };
    /// Records the pair; `forgetAtMs` is when its token stops being accepted anyway.
    Verdict admit(const QString &token, const QString &sealed, qint64 forgetAtMs, qint64 nowMs);
    void clear();

private:
    const int m_capacity;
    std::mutex m_mutex;
    QHash<QByteArray, qint64> m_seen;           // digest → forget at
    std::multimap<qint64, QByteArray> m_expiry; // forget at → digest, oldest first
};

/// A token bucket per client address for creating device accounts without a login: each address
/// may create `perMinute` at once and regains one every 60/perMinute seconds. Refusing costs a
/// hash lookup, no key derivation. Its lock is a leaf.
class NewDeviceLimiter {
public:
    /// `perMinute` 0 turns the limit off.
    explicit NewDeviceLimiter(int perMinute);

    /// Takes one creation for `address`; false when its bucket is empty.
    bool take(const QString &address, qint64 nowMs);
    void clear();

private:
    struct Bucket {
        double tokens = 0;
        qint64 updatedMs = 0;
    };
    const int m_perMinute;
    std::mutex m_mutex;
    QHash<QString, Bucket> m_buckets;
};

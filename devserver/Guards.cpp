/*
 * Implements the replay guard and the new-device limiter, each behind its own mutex. ReplayGuard
 * keys each request by a SHA-256 digest of the token, a newline and the sealed text, and keeps the
 * digest until its forget time. It removes expired entries lazily on every admit. NewDeviceLimiter
 * keeps a token bucket per client address that refills continuously, and it bounds how many
 * addresses it tracks.
 */
#include "Guards.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {

// The most client addresses NewDeviceLimiter keeps buckets for at once.
constexpr int kMaxTrackedAddresses = 10000;

} // namespace

// A capacity below 1 is raised to 1.
ReplayGuard::ReplayGuard(int capacity)
    : m_capacity(std::max(1, capacity)) {}

ReplayGuard::Verdict ReplayGuard::admit(const QString &token, const QString &sealed, qint64 forgetAtMs,
                                        qint64 nowMs) {
    // The newline separates token from sealed text in the hash input; hashing runs before the lock
    // is taken, so the lock covers only the map work.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(token.toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(sealed.toUtf8());
    const QByteArray digest = hash.result();

    std::lock_guard lock(m_mutex);
    // m_expiry is ordered by forget time, so entries are dropped from the front until the first
    // one still alive; an entry goes once its forget time is at or before nowMs.
    while (!m_expiry.empty() && m_expiry.begin()->first <= nowMs) {
        m_seen.remove(m_expiry.begin()->second);
        m_expiry.erase(m_expiry.begin());
    }
    if (m_seen.contains(digest))
        return Verdict::replay;
    // Full of requests whose tokens are all still accepted: refuse rather than forget one, which
    // would let its replay through.
    if (m_seen.size() >= m_capacity)
        return Verdict::full;
    // Both maps change together: m_seen answers the lookup and m_expiry drives the purge.
    m_seen.insert(digest, forgetAtMs);
    m_expiry.emplace(forgetAtMs, digest);
    return Verdict::fresh;
}

void ReplayGuard::clear() {
    std::lock_guard lock(m_mutex);
    m_seen.clear();
    m_expiry.clear();
}

NewDeviceLimiter::NewDeviceLimiter(int perMinute)
    : m_perMinute(std::max(0, perMinute)) {}

// A new address starts with a full bucket of perMinute tokens, and the refill is capped there.
// Example: with perMinute 60, perMs is 0.001, so an empty bucket regains one token after 1000 ms.
bool NewDeviceLimiter::take(const QString &address, qint64 nowMs) {
    if (m_perMinute == 0)
        return true;
    std::lock_guard lock(m_mutex);
    const double perMs = double(m_perMinute) / 60000.0;
    auto it = m_buckets.find(address);
    if (it == m_buckets.end()) {
        // At 10000 tracked addresses, buckets that would be full by now are dropped; if none
        // qualifies, the new address is refused.
        if (m_buckets.size() >= kMaxTrackedAddresses) {
            // Forget the addresses whose buckets have filled up again; they lose nothing by it.
            for (auto b = m_buckets.begin(); b != m_buckets.end();)
                b = b->tokens + double(nowMs - b->updatedMs) * perMs >= m_perMinute ? m_buckets.erase(b)
                                                                                    : std::next(b);
            if (m_buckets.size() >= kMaxTrackedAddresses)
                return false;
        }
        it = m_buckets.insert(address, Bucket{double(m_perMinute), nowMs});
    }
    Bucket &bucket = *it;
    bucket.tokens = std::min<double>(m_perMinute, bucket.tokens + double(nowMs - bucket.updatedMs) * perMs);
    bucket.updatedMs = nowMs;
    // Under one whole token the call is refused and nothing is spent.
    if (bucket.tokens < 1)
        return false;
    bucket.tokens -= 1;
    return true;
}

void NewDeviceLimiter::clear() {
    std::lock_guard lock(m_mutex);
    m_buckets.clear();
}

#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

struct Env;

/// Learns the current primary and alternative base addresses from the endpoint list, tried at the
/// stored location first and then at the built-in mirror locations.
class CloudApi {
public:
    explicit CloudApi(const Env &env);
    ~CloudApi();

    /// Built-in locations tried after the stored one, in order (from the build configuration).
    QStringList mirrorLocations;
    int connectTimeoutMs = 2000;
    int receiveTimeoutMs = 3000;
    /// However steadily a location sends its list, it gets this long before the next is tried.
    int totalTimeoutMs = 8000;

    QCoro::Task<> fetchAndUpdateApiUrl();
    QCoro::Task<std::optional<QVariantMap>> _fetchDataByUrl(QString location);
    /// HTTPS anywhere, plain HTTP only on loopback.
    static bool isTrustedLocation(const QString &location);

private:
    const Env &m_env;
    std::shared_ptr<int> m_life;
};

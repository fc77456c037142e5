/*
 * Learns the service's current API addresses from a cloud address list. fetchAndUpdateApiUrl tries
 * candidate list locations in order and stops at the first one that returns a JSON object. It then
 * stores the list's own location and writes the learned addresses into the session, where Api
 * reads them. _fetchDataByUrl sends through Api's transport directly, with Api's headers minus the
 * token. It bypasses invokeRequest, so there is no sealing, envelope check, toast or address
 * failure count. isTrustedLocation gates every fetched location and every newly learned address.
 */
#include "api/CloudApi.h"

#include "build_config.h"
#include "api/Api.h"
#include "common/Logger.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "session/Session.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const Logger &log() {
    return Logger::of(QStringLiteral("/common/cloud_api"));
}
} // namespace

bool CloudApi::isTrustedLocation(const QString &location) {
    const QUrl url(location);
    if (location.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain HTTP only on this machine (the reference service in tests and the demo): a list fetched
    // or an address learned in the clear could send every later request to a stranger.
    const QString host = url.host();
    return url.scheme() == QLatin1String("http") &&
           (host == QLatin1String("localhost") || host == QLatin1String("::1") ||
            host.startsWith(QLatin1String("127.")));
}

// Mirrors come from a ';'-separated build setting, with empty entries dropped.
CloudApi::CloudApi(const Env &env)
    : mirrorLocations(
          QString::fromUtf8(BuildConfig::cloudApiMirrors).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    , m_env(env)
    , m_life(std::make_shared<int>(0)) {}

CloudApi::~CloudApi() = default;

QCoro::Task<> CloudApi::fetchAndUpdateApiUrl() {
    std::weak_ptr<int> life = m_life;
    if (!m_env.settings || !m_env.session)
        co_return;
    // A session pointed at one service (tarvix --api-root) learns its addresses from that service
    // only, under the list's usual path, and keeps nothing of it: the stored location and the
    // built-in mirrors belong to the user's normal sessions.
    const QString sessionRoot = m_env.platform.apiRootOverride;
    const bool sessionOnly = !sessionRoot.isEmpty();
    QString first;
    QStringList locations;
    // Keeps the override's scheme, host and port but replaces its path with the default list URL's
    // path.
    if (sessionOnly) {
        QUrl location(sessionRoot);
        location.setPath(QUrl(QString::fromUtf8(BuildConfig::defaultCloudApiUrl)).path());
        locations = {location.toString()};
    } else {
        // The stored location may be empty. It then fails isTrustedLocation and the mirrors are
        // tried next.
        first = m_env.settings->getSystem(QStringLiteral("cloudApiUrl")).toString();
        locations = QStringList{first} + mirrorLocations;
    }
    std::optional<QVariantMap> list;
    for (const QString &location : locations) {
        // Locations are tried one after another, not in parallel. The first object answer wins.
        list = co_await _fetchDataByUrl(location);
        if (life.expired())
            co_return;
        if (list)
            break;
    }
    if (!list) {
        log().log(QStringLiteral("所有地址都没有返回接口列表, 跳过."));
        co_return;
    }
    const QString cloud = Tools::getStringValue(*list, {QStringLiteral("data"), QStringLiteral("cloud_url")});
    // cloud_url, even an empty one, replaces the stored location whenever it differs.
    if (!sessionOnly && cloud != first)
        m_env.settings->setSystem(QStringLiteral("cloudApiUrl"), cloud);
    // A missing key keeps the current value. A changed value must pass isTrustedLocation, or the
    // current one is kept. The result is always written back to the target.
    const auto learn = [&](const QString &key, QVariantMap &target, const QString &targetKey) {
        const QString current = Tools::getStringValue(target, {targetKey});
        QString value = Tools::getStringValue(*list, {QStringLiteral("data"), key}, current);
        if (value != current && !isTrustedLocation(value)) {
            log().log(QStringLiteral("忽略不安全的地址: ") + key);
            value = current;
        }
        target.insert(targetKey, value);
    };
    // api_alt is learned in every mode, but apiRootUrl only in normal sessions.
    m_env.session->update([&](SessionData &d) {
        // The local data is saved: a test service's addresses never go there.
        if (!sessionOnly)
            learn(QStringLiteral("api_url1"), d.local, QStringLiteral("apiRootUrl"));
        learn(QStringLiteral("api_url2"), d.pageLinks, QStringLiteral("api_alt"));
    });
    log().log(QStringLiteral("接口列表已更新"));
}

QCoro::Task<std::optional<QVariantMap>> CloudApi::_fetchDataByUrl(QString location) {
    const QUrl url(location);
    if (!isTrustedLocation(location))
        co_return std::nullopt;
    if (!m_env.api)
        co_return std::nullopt;
    std::weak_ptr<int> life = m_life;
    Api &api = *m_env.api;
    HttpRequestSpec spec;
    spec.method = QStringLiteral("GET");
    spec.url = url;
    spec.headers = api.getHttpRequestHeader();
    spec.headers.remove(QStringLiteral("X-Client-Token"));
    spec.connectTimeoutMs = connectTimeoutMs;
    spec.receiveTimeoutMs = receiveTimeoutMs;
    spec.totalTimeoutMs = totalTimeoutMs;
    // Uses only this object's three timeouts and no answer size limit of its own.
    const HttpResponse response = co_await api.http().send(spec);
    if (life.expired())
        co_return std::nullopt;
    if (!response.delivered()) {
        log().log(QStringLiteral("获取失败: %1, %2").arg(url.host(), response.error));
        co_return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &error);
    // Only a top-level JSON object is accepted; arrays, scalars and malformed text give none.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        co_return std::nullopt;
    co_return doc.object().toVariantMap();
}

/*
 * Two node calls made through Api::invokeRequest: a silent report that the user connected through
 * a node, and a favourite toggle whose raw answer body is returned as the global data.
 */
#include "api/NodeCalls.h"

#include "api/Api.h"
#include "common/Tools.h"

namespace NodeCalls {

QCoro::Task<bool> reportConnected(Api &api, qint64 nodeId) {
    RequestOptions options;
    options.ignoreOkMessage = true;
    options.ignoreErrorMessage = true;
    options.params = QVariantMap{{QStringLiteral("node_id"), nodeId}};
    const QVariantMap result =
        co_await api.invokeRequest(QStringLiteral("POST"), QStringLiteral("/user/node/on-connect"), options);
    co_return Api::isResponseOk(result);
}

QCoro::Task<CollectResult> collect(Api &api, qint64 nodeId, int toastMs) {
    RequestOptions options;
    // The raw answer body is requested, so it can be read below under Api::rawResponseKey.
    options.needReturnRaw = true;
    options.toastMessageDisplayMs = toastMs;
    options.params = QVariantMap{{QStringLiteral("node_id"), nodeId}};
    const QVariantMap result =
        co_await api.invokeRequest(QStringLiteral("POST"), QStringLiteral("/user/node/collect"), options);
    // A refused answer gives the default result: ok false and empty global data.
    if (!Api::isResponseOk(result))
        co_return CollectResult{};
    co_return CollectResult{
        .ok = true,
        .isCollected = Tools::getBoolValue(
            result, {QStringLiteral("data"), QStringLiteral("current_item_is_collected")}),
        .globalDataRaw = result.value(QString::fromLatin1(Api::rawResponseKey)).toString(),
    };
}

} // namespace NodeCalls

/*
 * Sends the daily check-in. A good answer gives its message and the raw body, read from
 * Api::rawResponseKey because needReturnRaw is set.
 */
#include "api/UserCalls.h"

#include "api/Api.h"
#include "common/Tools.h"

namespace UserCalls {

QCoro::Task<CheckInResult> checkIn(Api &api) {
    RequestOptions options;
    options.ignoreOkMessage = true;
    options.needReturnRaw = true;
    const QVariantMap result = co_await api.invokeRequest(QStringLiteral("POST"),
                                                          QStringLiteral("/user/activity/check-in"), options);
    // Any failed answer yields the default result, with ok false.
    if (!Api::isResponseOk(result))
        co_return CheckInResult{};
    co_return CheckInResult{
        .ok = true,
        .message = Tools::getStringValue(result, {QStringLiteral("message")}),
        .globalDataRaw = result.value(QString::fromLatin1(Api::rawResponseKey)).toString(),
    };
}

} // namespace UserCalls

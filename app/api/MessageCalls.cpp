#include "api/MessageCalls.h"

#include "api/Api.h"
#include "common/Tools.h"

namespace MessageCalls {

QCoro::Task<std::optional<Unread>> setOneRead(Api &api, qint64 messageId) {
    RequestOptions options;
    options.ignoreOkMessage = true;
    options.ignoreErrorMessage = true;
    options.params = QVariantMap{{QStringLiteral("message_id"), messageId}};
    const QVariantMap result = co_await api.invokeRequest(
        QStringLiteral("POST"), QStringLiteral("/user/message/set-one-read"), options);
    if (!Api::isResponseOk(result))
        co_return std::nullopt;
    const QVariant newest =
        Tools::getValue(result, {QStringLiteral("data"), QStringLiteral("unread_message_data")});
    co_return Unread{
        .count = Tools::getIntValue(result, {QStringLiteral("data"), QStringLiteral("count_unread_message")}),
        .newest = newest.typeId() == QMetaType::QVariantMap ? newest.toMap() : QVariantMap(),
    };
}

} // namespace MessageCalls

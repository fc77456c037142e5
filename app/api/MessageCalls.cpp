/*
 * Wraps three message calls of the service in Api::invokeRequest and turns their answers into
 * typed results. Each function awaits exactly one request; a refused answer becomes none or false,
 * so callers never get half-read data.
 */
#include "api/MessageCalls.h"

#include "api/Api.h"
#include "common/Tools.h"

namespace MessageCalls {

QCoro::Task<std::optional<Unread>> setOneRead(Api &api, qint64 messageId) {
    RequestOptions options;
    // Both toasts are off, so marking one message read shows nothing.
    options.ignoreOkMessage = true;
    options.ignoreErrorMessage = true;
    options.params = QVariantMap{{QStringLiteral("message_id"), messageId}};
    const QVariantMap result = co_await api.invokeRequest(
        QStringLiteral("POST"), QStringLiteral("/user/message/set-one-read"), options);
    if (!Api::isResponseOk(result))
        co_return std::nullopt;
    // The newest message is kept only when it is an object; any other value gives an empty map.
    const QVariant newest =
        Tools::getValue(result, {QStringLiteral("data"), QStringLiteral("unread_message_data")});
    co_return Unread{
        .count = Tools::getIntValue(result, {QStringLiteral("data"), QStringLiteral("count_unread_message")}),
        .newest = newest.typeId() == QMetaType::QVariantMap ? newest.toMap() : QVariantMap(),
    };
}

QCoro::Task<std::optional<MessagePage>> list(Api &api, int offset, bool onlyUnread) {
    RequestOptions options;
    // The offset counts rows; every request asks for pageSize rows, and the unread filter goes out
    // as 1 or 0.
    options.params = QVariantMap{{QStringLiteral("offset"), offset},
                                 {QStringLiteral("limit"), pageSize},
                                 {QStringLiteral("show_unread"), onlyUnread ? 1 : 0}};
    const QVariantMap result =
        co_await api.invokeRequest(QStringLiteral("GET"), QStringLiteral("/user/message/list"), options);
    if (!Api::isResponseOk(result))
        co_return std::nullopt;
    // An accepted answer without a readable page is still none.
    std::optional<ListPage> page = ListPageReader::read(result);
    if (!page)
        co_return std::nullopt;
    MessagePage out{.page = *page};
    const QVariant unread = page->data.value(QStringLiteral("count_unread_message"));
    // The unread count stays unset when it is missing, not a number or negative.
    if (Tools::isNumber(unread) && unread.toLongLong() >= 0)
        out.unread = unread.toLongLong();
    co_return out;
}

QCoro::Task<bool> setAllRead(Api &api) {
    // Sent with default options, so the service's messages show as usual.
    const QVariantMap result = co_await api.invokeRequest(QStringLiteral("POST"),
                                                          QStringLiteral("/user/message/set-all-read"), {});
    co_return Api::isResponseOk(result);
}

} // namespace MessageCalls

#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <optional>

#include "api/ListPage.h"

class Api;

/// The service's message calls.
namespace MessageCalls {

/// The unread messages as the service counts them after a change.
struct Unread {
    qint64 count = 0;
    QVariantMap newest; // the newest unread message; empty when none
};
/// POST "/user/message/set-one-read". Silent; none when the service refused or did not answer.
QCoro::Task<std::optional<Unread>> setOneRead(Api &api, qint64 messageId);

/// Rows asked for per page.
inline constexpr int pageSize = 20;
/// One page of the list: GET "/user/message/list". None when refused (the service's toast shows)
/// or when the answer is not a list page.
struct MessagePage {
    ListPage page;
    std::optional<qint64> unread; // "count_unread_message" when it is an integer
};
QCoro::Task<std::optional<MessagePage>> list(Api &api, int offset, bool onlyUnread);
/// POST "/user/message/set-all-read": true when the service accepted it with code 0.
QCoro::Task<bool> setAllRead(Api &api);

} // namespace MessageCalls

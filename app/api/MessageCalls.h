#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <optional>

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

} // namespace MessageCalls

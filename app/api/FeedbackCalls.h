#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Api;

/// The service's feedback calls: the report and the screenshots uploaded before it.
namespace FeedbackCalls {

struct Report {
    QString type;
    QString content;
    QString contact;
    QStringList imageUrls;
};
/// What an accepted report answers: the service's message and the unread messages after it
/// (the service answers a report with a message of its own).
struct Receipt {
    QString message;
    std::optional<qint64> unread;
    QVariantMap newest;
};
/// POST "/user/feedback/submit" without the success toast (the page shows the message in a
/// dialog). None when refused: the service's toast has been shown.
QCoro::Task<std::optional<Receipt>> submit(Api &api, Report report);

/// POST "/upload/image" (plain multipart, "image_file" and "complete_url" = "1"): the address of
/// the stored picture, or empty when the upload failed or the answer names none.
QCoro::Task<QString> uploadImage(Api &api, QByteArray jpeg, QString fileName);

} // namespace FeedbackCalls

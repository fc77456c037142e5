/*
 * Wraps two service calls. submit sends a feedback report as form parameters and reads an accepted
 * answer into a Receipt. uploadImage posts one JPEG as a multipart file and returns the address of
 * the stored picture. Both await Api::invokeRequest and give an empty result when
 * Api::isResponseOk refuses the answer.
 */
#include "api/FeedbackCalls.h"

#include "api/Api.h"
#include "common/Tools.h"

#include <QUrl>

namespace FeedbackCalls {

QCoro::Task<std::optional<Receipt>> submit(Api &api, Report report) {
    RequestOptions options;
    options.ignoreOkMessage = true;
    options.params = QVariantMap{{QStringLiteral("feedback_type"), report.type},
                                 {QStringLiteral("content"), report.content},
                                 {QStringLiteral("contact"), report.contact},
                                 {QStringLiteral("image_urls"), report.imageUrls.join(QLatin1Char(','))}};
    const QVariantMap result =
        co_await api.invokeRequest(QStringLiteral("POST"), QStringLiteral("/user/feedback/submit"), options);
    if (!Api::isResponseOk(result))
        co_return std::nullopt;
    Receipt receipt{.message = Tools::getStringValue(result, {QStringLiteral("message")})};
    const QVariant unread = Tools::getValue(result, {QStringLiteral("data"), QStringLiteral("count_unread_message")});
    // A missing, non-numeric or negative count leaves unread empty rather than zero, so "not sent"
    // stays distinct from "no messages".
    if (Tools::isNumber(unread) && unread.toLongLong() >= 0)
        receipt.unread = unread.toLongLong();
    const QVariant newest = Tools::getValue(result, {QStringLiteral("data"), QStringLiteral("unread_message_data")});
    // Only an object is kept as newest; any other value leaves it an empty map.
    if (newest.typeId() == QMetaType::QVariantMap)
        receipt.newest = newest.toMap();
    co_return receipt;
}

QCoro::Task<QString> uploadImage(Api &api, QByteArray jpeg, QString fileName) {
    RequestOptions options;
    options.apiNeedEncrypt = false;
    // A 15 s connect time-out is set for the upload, and the files list makes the request go out
    // as multipart.
    options.connectTimeout = 15000;
    options.params = QVariantMap{{QStringLiteral("complete_url"), QStringLiteral("1")}};
    options.files = {FormFile{.field = QStringLiteral("image_file"),
                              .fileName = fileName,
                              .contentType = QStringLiteral("image/jpeg"),
                              .data = std::move(jpeg)}};
    const QVariantMap result =
        co_await api.invokeRequest(QStringLiteral("POST"), QStringLiteral("/upload/image"), options);
    if (!Api::isResponseOk(result))
        co_return QString();
    // Only a web address is kept: it is sent on to the service and shown nowhere else.
    const QString origin = Tools::getStringValue(result, {QStringLiteral("data"), QStringLiteral("origin")});
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        co_return QString();
    co_return origin;
}

} // namespace FeedbackCalls

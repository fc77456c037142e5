/*
 * Store calls for creating an order, polling its details and redeeming a code. readOrder and
 * readDetail turn an answer map into a result. createOrder runs readOrder twice: inside
 * callerShowsMessage, to decide whether Api shows the service's message, and again to build the
 * returned result. Redeem returns the raw body as global data.
 */
#include "api/StoreCalls.h"

#include "api/AccountCalls.h"
#include "api/Api.h"
#include "common/Tools.h"

namespace StoreCalls {

namespace {

// Shared key of the "data" paths below.
const QString data = QStringLiteral("data");

} // namespace

// Uses the same space-removal rule as AccountCalls.
QString withoutSpaces(const QString &text) {
    return AccountCalls::withoutSpaces(text);
}

OrderResult readOrder(const QVariantMap &result) {
    OrderResult r;
    // Only a real `true` means the balance paid; the service sets it on any code.
    const QVariant balance = Tools::getValue(result, {QStringLiteral("exception_data"), QStringLiteral("is_balance_bought")});
    // The check is typed, so a text "true" or a number 1 does not count.
    r.balanceBought = balance.typeId() == QMetaType::Bool && balance.toBool();
    r.ok = Api::isResponseOk(result);
    r.message = Tools::getStringValue(result, {QStringLiteral("message")});
    // These fields are read whether or not the code was accepted.
    r.orderNumber =
        Tools::getStringValue(result, {data, QStringLiteral("order"), QStringLiteral("order_number")}).trimmed();
    r.jumpTarget = Tools::getStringValue(result, {data, QStringLiteral("jump_target")}).trimmed();
    r.jumpType = Tools::getStringValue(result, {data, QStringLiteral("jump_type")});
    const QVariant mobile = Tools::getValue(result, {data, QStringLiteral("force_mobile")});
    r.forceMobile = mobile.typeId() == QMetaType::Bool && mobile.toBool();
    const qint64 minutes = Tools::getIntValue(result, {data, QStringLiteral("pay_in_minutes")}, defaultPayInMinutes);
    // Below 1 (0 or negative) falls back to the default, and anything above the maximum is cut to
    // it before the int cast, so a huge value cannot overflow.
    r.payInMinutes = minutes < 1 ? defaultPayInMinutes : int(std::min<qint64>(minutes, maxPayInMinutes));
    r.qrEmbedName = Tools::getStringValue(result, {data, QStringLiteral("qr_embed_name")});
    return r;
}

QCoro::Task<OrderResult> createOrder(Api &api, QVariant productId, QVariant paymentMethodId) {
    RequestOptions options;
    options.params = QVariantMap{{QStringLiteral("product_id"), productId},
                                 {QStringLiteral("payment_method_id"), paymentMethodId}};
    // A purchase from the balance tells its message in the success dialog, not twice.
    options.callerShowsMessage = [](const QVariantMap &answer) { return readOrder(answer).balanceBought; };
    const QVariantMap result =
        co_await api.invokeRequest(QStringLiteral("POST"), QStringLiteral("/user/order/create"), options);
    co_return readOrder(result);
}

DetailResult readDetail(const QVariantMap &result) {
    DetailResult r;
    r.ok = Api::isResponseOk(result);
    // A refused answer never counts as paid, whatever time it carries.
    r.paid = r.ok && Tools::getDoubleValue(result, {data, QStringLiteral("time_pay_succeed")}) > 0;
    r.message = Tools::getStringValue(result, {QStringLiteral("message")});
    // The whole answer is kept for the fields the caller reads on its own.
    r.response = result;
    return r;
}

QCoro::Task<DetailResult> orderDetail(Api &api, QString orderNumber) {
    RequestOptions options;
    options.ignoreOkMessage = true;
    // Silent, since the detail is polled.
    options.ignoreErrorMessage = true;
    options.params = QVariantMap{{QStringLiteral("order_number"), orderNumber}};
    const QVariantMap result =
        co_await api.invokeRequest(QStringLiteral("GET"), QStringLiteral("/user/order/detail"), options);
    co_return readDetail(result);
}

QCoro::Task<RedeemResult> redeem(Api &api, QString code) {
    RequestOptions options;
    options.ignoreOkMessage = true;
    options.needReturnRaw = true;
    // Spaces are removed before sending, and error toasts still show because only the success
    // message is suppressed.
    options.params = QVariantMap{{QStringLiteral("redeem_code"), withoutSpaces(code)}};
    const QVariantMap result =
        co_await api.invokeRequest(QStringLiteral("POST"), QStringLiteral("/user/redeem/use"), options);
    RedeemResult r;
    r.ok = Api::isResponseOk(result);
    r.message = Tools::getStringValue(result, {QStringLiteral("message")});
    // Filled because needReturnRaw was set above.
    r.globalDataRaw = result.value(QString::fromLatin1(Api::rawResponseKey)).toString();
    co_return r;
}

} // namespace StoreCalls

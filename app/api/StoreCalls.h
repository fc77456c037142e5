#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

class Api;

/// The service's calls about plans and payment: creating an order, following it, and turning a
/// redemption code into plan time.
namespace StoreCalls {

/// The payment window when the service names none (or one that makes no sense).
inline constexpr int defaultPayInMinutes = 15;
/// The longest payment window the client follows; a longer one is cut to it.
inline constexpr int maxPayInMinutes = 24 * 60;

/// What "/user/order/create" answered.
struct OrderResult {
    bool ok = false;            // a good answer with code 0
    bool balanceBought = false; // paid from the balance at once (whatever the code)
    QString message;
    QString orderNumber;
    QString jumpTarget;         // the payment page
    QString jumpType;           // "IN_APP_WEB_URL", "OUT_APP_WEB_URL" or what the service sent
    bool forceMobile = false;   // pay on a phone: show the payment page as a QR code
    int payInMinutes = defaultPayInMinutes;
    QString qrEmbedName;
};
/// POST "/user/order/create"; the service's messages are toasts, a success message included,
/// except the message of a purchase from the balance, which its success dialog shows.
QCoro::Task<OrderResult> createOrder(Api &api, QVariant productId, QVariant paymentMethodId);
/// Reads an order answer (the envelope or the bad-response map).
OrderResult readOrder(const QVariantMap &result);

/// What "/user/order/detail" answered.
struct DetailResult {
    bool ok = false;
    bool paid = false; // data.time_pay_succeed > 0
    QString message;
    QVariantMap response; // the whole answer
};
/// GET "/user/order/detail" without any toast.
QCoro::Task<DetailResult> orderDetail(Api &api, QString orderNumber);
DetailResult readDetail(const QVariantMap &result);

/// What "/user/redeem/use" answered.
struct RedeemResult {
    bool ok = false; // a good answer with code 0
    QString message;
    QString globalDataRaw; // the whole body: the new global data
};
/// POST "/user/redeem/use" with the code without any white space; no toast for success.
QCoro::Task<RedeemResult> redeem(Api &api, QString code);

/// Every white space character taken out, as codes are sent.
QString withoutSpaces(const QString &text);

} // namespace StoreCalls

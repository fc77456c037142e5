/*
 * Pure helpers for the payment page. They build the initial state from the route's parameters,
 * derive the countdown text and timeout texts, choose the query steps, and pick the QR tips and
 * mark. They also check whether an address may be reopened as a web page.
 */
#include "PayingLogic.h"

#include "api/StoreCalls.h"
#include "common/Tools.h"

namespace PayingLogic {

bool isWebAddress(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QString initialTips(const QString &qrcodeTarget, const QString &qrEmbedName) {
    // With no QR target the tips only say that the payment status is being queried.
    if (qrcodeTarget.isEmpty())
        return QStringLiteral("请稍候，正在查询支付状态..");
    QString brand;
    // "wxpay" selects one brand and any other non-empty name selects the other. An empty name
    // leaves brand empty, so the two halves of the text join directly.
    if (qrEmbedName == QLatin1String("wxpay"))
        brand = QStringLiteral("微信");
    else if (!qrEmbedName.isEmpty())
        brand = QStringLiteral("支付宝");
    return QStringLiteral("手机") + brand + QStringLiteral("扫一扫，完成支付");
}

// Any name other than wxpay, including an unknown one, falls back to the second mark.
QUrl qrMark(const QString &qrEmbedName) {
    if (qrEmbedName.isEmpty())
        return {};
    return QUrl(qrEmbedName == QLatin1String("wxpay") ? QStringLiteral("qrc:/Pomarel/Ui/images/qr/wxpay.svg")
                                                       : QStringLiteral("qrc:/Pomarel/Ui/images/qr/alipay.svg"));
}

PayingState initState(const QVariantMap &params) {
    PayingState s;
    const QVariant minutesValue = params.value(QStringLiteral("pay_in_minutes"));
    qint64 minutes = StoreCalls::defaultPayInMinutes;
    // Numbers and strings are both read through their text form, so 15 and "15" give 900 seconds.
    // "0", "-3", "abc" or 15.5 keep the default, and values above maxPayInMinutes are clipped to
    // it.
    if (Tools::isNumber(minutesValue) || minutesValue.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 read = minutesValue.toString().toLongLong(&ok);
        if (ok && read >= 1)
            minutes = std::min<qint64>(read, StoreCalls::maxPayInMinutes);
    }
    s.payInSeconds = minutes * 60;
    s.payInSecondsText = Tools::secondsCountDown(s.payInSeconds);
    s.orderNumber = params.value(QStringLiteral("order_number")).toString();
    s.jumpTarget = params.value(QStringLiteral("jump_target")).toString();
    s.qrcodeTarget = params.value(QStringLiteral("qrcode_target")).toString();
    s.qrEmbedName = params.value(QStringLiteral("qr_embed_name")).toString();
    s.payingTips = initialTips(s.qrcodeTarget, s.qrEmbedName);
    return s;
}

PayingState setPayInSeconds(const PayingState &s, qint64 n) {
    PayingState next = s;
    // A negative n is clamped to 0. The timeout title and tips replace the current ones only while
    // the page is unpaid; after payment they stay as they are.
    next.payInSeconds = std::max<qint64>(0, n);
    next.payInSecondsText = Tools::secondsCountDown(next.payInSeconds);
    if (n < 1 && !s.paid) {
        next.payingTitle = QStringLiteral("已超时");
        next.payingTips = QString::fromUtf8(timeoutText);
    }
    return next;
}

bool queriesAt(qint64 n) {
    // If queryEverySeconds is 3, steps 9 and 6 query and step 7 does not; step 0 never queries.
    return n > 0 && n % queryEverySeconds == 0;
}

} // namespace PayingLogic

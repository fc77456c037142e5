#pragma once

#include "PayingState.h"

#include <QUrl>
#include <QVariantMap>

/// The decisions of the paying page, as pure functions.
namespace PayingLogic {

inline constexpr int tickMs = 995;
inline constexpr int queryEverySeconds = 3;
inline constexpr const char *timeoutText = "订单支付超时，请重新发起支付";

/// The state for the page's parameters (`order_number`, `pay_in_minutes`, `jump_target`,
/// `qrcode_target`, `qr_embed_name`); a window that is missing, not a whole number or below one
/// minute is 15 minutes, one beyond a day is a day.
PayingState initState(const QVariantMap &params);
/// The first hint: "手机" + "微信"/"支付宝"/"" + "扫一扫，完成支付" in QR mode, else the waiting hint.
QString initialTips(const QString &qrcodeTarget, const QString &qrEmbedName);
/// Whether an address may be opened or shown as a code: http or https with a host.
bool isWebAddress(const QString &address);
/// The brand mark in the code's centre: "wxpay" one brand, any other name the other, none for empty.
QUrl qrMark(const QString &qrEmbedName);
/// The state after `n` seconds remain.
PayingState setPayInSeconds(const PayingState &s, qint64 n);
/// Whether the countdown step at `n` asks for the order's state.
bool queriesAt(qint64 n);

} // namespace PayingLogic

#include "PayingReducer.h"

#include "PayingAction.h"
#include "PayingLogic.h"
#include "common/Logger.h"

namespace {

PayingState _onSetPayInSeconds(const PayingState &s, const qint64 &n) {
    return PayingLogic::setPayInSeconds(s, n);
}

// Runs when the success was seen while the dialog was covered (or the page gone): the detail is
// kept and the page shows the payment instead of a countdown.
PayingState _onPayingSucceed(const PayingState &s, const QVariantMap &detail) {
    Logger::of(QStringLiteral("/product/paying/reducer")).log(QStringLiteral("_onPayingSucceedAction"));
    PayingState next = s;
    next.paidOrderDetail = detail;
    next.paid = true;
    next.payingTitle = QStringLiteral("支付成功");
    next.payingTips = QStringLiteral("支付成功，请关闭此窗口查看");
    return next;
}

} // namespace

Reducer<PayingState> buildPayingReducer() {
    return Reducer<PayingState>()
        .on(PayingAction::setPayInSeconds, &_onSetPayInSeconds)
        .on(PayingAction::payingSucceed, &_onPayingSucceed);
}

#pragma once

#include "framework/Action.h"

#include <QVariantMap>

enum class PayingAction {
    countDown,          // qint64: remaining seconds
    setPayInSeconds,    // qint64: remaining seconds
    payingSucceed,      // QVariantMap: the order detail answer
    payingTimeout,      // no payload
    checkPayingResult,  // no payload
    reopenPayPage,      // no payload: "未打开支付页面？重新打开"
    tapPaymentQuestion, // no payload: "支付遇到问题"
    back,               // no payload: the app bar's arrow (the page opened by its route)
};

struct PayingActionCreator {
    static Action onCountDownAction(qint64 n) { return Action(PayingAction::countDown, n); }
    static Action onSetPayInSecondsAction(qint64 n) { return Action(PayingAction::setPayInSeconds, n); }
    static Action onPayingSucceedAction(QVariantMap detail) {
        return Action(PayingAction::payingSucceed, std::move(detail));
    }
    static Action onPayingTimeoutAction() { return Action(PayingAction::payingTimeout); }
    static Action onCheckPayingResultAction() { return Action(PayingAction::checkPayingResult); }
    static Action onReopenPayPageAction() { return Action(PayingAction::reopenPayPage); }
    static Action onTapPaymentQuestionAction() { return Action(PayingAction::tapPaymentQuestion); }
    static Action onBackAction() { return Action(PayingAction::back); }
};

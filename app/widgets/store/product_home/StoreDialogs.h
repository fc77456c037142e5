#pragma once

#include "framework/Context.h"

#include <QCoro/QCoroTask>
#include <QString>

struct Env;

/// The dialogs and the refresh the product home and the paying page share.
namespace StoreDialogs {

inline constexpr const char *feedbackRoute = "/user/feedback?feedback_type=PAYMENT_PROBLEM";

/// "支付说明" with the service's "payment_explain_text"; `withFeedback` adds "问题反馈", which
/// opens the feedback page above. A tap outside or the back key closes it.
QCoro::Task<> paymentExplain(const Env &env, bool withFeedback);

/// "支付成功！" with the service's message and "返回"; true when "返回" was pressed (the caller then
/// closes its page), false when dismissed.
QCoro::Task<bool> paid(const Env &env, QString message, bool fromBottom);

/// A forced refresh of the global data without the account checks; once applied, the product
/// home and the scaffold redraw (by broadcast).
QCoro::Task<> refreshAfterPayment(const Env &env);

/// After a payment while disconnected the stored node selection is cleared (the new plan may
/// change which nodes are open); a connected proxy keeps its node.
void clearSelectionIfDisconnected(const Env &env);

} // namespace StoreDialogs

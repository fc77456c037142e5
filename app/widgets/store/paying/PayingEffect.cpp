/*
 * Drives the payment waiting page. On init it dispatches a countdown step carrying the remaining
 * seconds. Each step spawns a one-tick sleep that dispatches the next step, and on steps picked by
 * PayingLogic::queriesAt it also spawns an order-detail query. A paid answer dispatches
 * payingSucceed. Step 0 dispatches payingTimeout, which shows a toast and sets the seconds to 0;
 * dispose sets them to 0 as well. Success, result rechecks and help taps reach the page through
 * the optional PayingHost callbacks held in the state.
 */
#include "PayingEffect.h"

#include "PayingAction.h"
#include "PayingLogic.h"
#include "api/StoreCalls.h"
#include "common/Clock.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "platform/SystemServices.h"
#include "routers/Navigator.h"

#include <QJsonDocument>
#include "widgets/store/product_home/StoreDialogs.h"

namespace {

using Ctx = Context<PayingState>;

const Logger &log() {
    return Logger::of(QStringLiteral("/product/paying/effect"));
}

bool _onInitState(const Ctx &ctx) {
    log().log(QStringLiteral("_onInitStateAction, 开启倒计时并检查是否支付"));
    // Starts the countdown at the state's current payInSeconds, e.g. 900 for a 15-minute window.
    ctx.dispatch(PayingActionCreator::onCountDownAction(ctx.state().payInSeconds));
    return false;
}

// One timer is pending at a time: each step starts the one for the next.
QCoro::Task<> tick(Ctx ctx, qint64 n) {
    auto sleep = ctx.env().clock->sleep(PayingLogic::tickMs);
    co_await sleep;
    // A window that ran out (or a payment seen) meanwhile ends the countdown where it is.
    if (!ctx.alive() || ctx.state().paid || ctx.state().payInSeconds < 1)
        co_return;
    // Both the step and the shown seconds drop by one, and that step starts the next tick. From n
    // = 3 the steps run 2, 1, 0, and the 0 step dispatches the timeout.
    ctx.dispatch(PayingActionCreator::onCountDownAction(n - 1));
    ctx.dispatch(PayingActionCreator::onSetPayInSecondsAction(n - 1));
}

// Answers may overlap when one takes longer than three seconds; the first payment seen wins.
QCoro::Task<> query(Ctx ctx, qint64 n) {
    // Only a paid answer is acted on; unpaid answers are only logged.
    auto call = StoreCalls::orderDetail(*ctx.env().api, ctx.state().orderNumber);
    const StoreCalls::DetailResult detail = co_await call;
    if (!ctx.alive())
        co_return;
    log().log(QStringLiteral("_onCountDownAction, ") + QString::number(n) + QStringLiteral(", 查询支付结果: ") +
              QString::fromUtf8(QJsonDocument::fromVariant(detail.response).toJson(QJsonDocument::Compact)));
    if (detail.paid)
        ctx.dispatch(PayingActionCreator::onPayingSucceedAction(detail.response));
}

bool _onCountDown(const qint64 &n, const Ctx &ctx) {
    // Once the page is paid, a step spawns nothing, which ends both the ticking and the querying.
    if (!ctx.alive() || ctx.state().paid)
        return true;
    if (n > 0) {
        if (ctx.env().clock)
            ctx.spawn(tick(ctx, n));
        // If queries fall every 3 steps, a 900-second window queries at 900, 897, and so on down
        // to 3. Step 0 never queries.
        if (PayingLogic::queriesAt(n) && ctx.env().api)
            ctx.spawn(query(ctx, n));
    } else {
        // A step of 0 or below ends the window instead of ticking again.
        ctx.dispatch(PayingActionCreator::onPayingTimeoutAction());
    }
    return true;
}

bool _onPayingTimeout(const Ctx &ctx) {
    Tools::showToast(ctx.env().toast, QString::fromUtf8(PayingLogic::timeoutText));
    // Once payInSeconds reads 0, a tick that wakes later returns at its check without dispatching.
    ctx.dispatch(PayingActionCreator::onSetPayInSecondsAction(0));
    return true;
}

bool _onPayingSucceed(const QVariantMap &detail, const Ctx &ctx) {
    const PayingState s = ctx.state();
    if (!ctx.alive()) {
        log().log(QStringLiteral("_onPayingSucceedAction, 页面上下文不存在，跳过."));
        return false;
    }
    if (s.paid)
        return true;
    // Copying the shared_ptr keeps the host alive while its callbacks run, even if the state drops
    // it meanwhile.
    const std::shared_ptr<PayingHost> host = s.host;
    if (host && host->refresh)
        host->refresh();
    StoreDialogs::clearSelectionIfDisconnected(ctx.env());
    // Every host callback is optional. A missing host or onTop counts as not on top, so only the
    // toast is shown.
    if (!host || !host->onTop || !host->onTop()) {
        Tools::showToast(ctx.env().toast, QStringLiteral("支付成功，请返回查看"));
        log().log(QStringLiteral("_onPayingSucceedAction, 页面当前在其他视图中，仅显示toast."));
        return false;
    }
    // The reducer marks the page paid, so a later answer or countdown step does nothing.
    const QString message = Tools::getStringValue(detail, {QStringLiteral("message")});
    if (host->paid)
        host->paid(message);
    return false;
}

bool _onCheckPayingResult(const Ctx &ctx) {
    // An empty paidOrderDetail means no payment has been recorded, so there is nothing to show
    // again.
    if (ctx.state().paidOrderDetail.isEmpty()) {
        log().log(QStringLiteral("_onCheckPayingResultAction, 未支付，跳过"));
        return true;
    }
    // ctx is passed to the lambda as a parameter, not captured, so the coroutine frame owns its
    // copy after this handler returns.
    ctx.spawn([](Ctx c) -> QCoro::Task<> {
        auto sleep = c.env().clock->sleep(1001);
        co_await sleep;
        if (!c.alive())
            co_return;
        log().log(QStringLiteral("_onCheckPayingResultAction, 已支付，重新发送已支付事件"));
        // Reads a fresh state after the sleep, not the one seen when the tap arrived.
        PayingState s = c.state();
        // Shown again only when the page now lies on top.
        if (s.host && s.host->onTop && s.host->onTop() && s.host->paid)
            s.host->paid(Tools::getStringValue(s.paidOrderDetail, {QStringLiteral("message")}));
    }(ctx));
    return true;
}

QCoro::Task<> reopen(Ctx ctx, QString address) {
    UrlOpener *opener = ctx.env().platform.urlOpener;
    // Without an opener, or for an address that is not http or https with a host, nothing is
    // opened and nothing is shown. The result of opening is not used.
    if (!opener || !PayingLogic::isWebAddress(address))
        co_return;
    auto open = opener->open(address);
    co_await open;
}

bool _onReopenPayPage(const Ctx &ctx) {
    // jumpTarget holds the route's jump_target parameter.
    ctx.spawn(reopen(ctx, ctx.state().jumpTarget));
    return true;
}

bool _onTapPaymentQuestion(const Ctx &ctx) {
    if (const auto host = ctx.state().host; host && host->question)
        host->question();
    return true;
}

bool _onBack(const Ctx &ctx) {
    if (Navigator *nav = ctx.env().navigator)
        nav->back();
    return true;
}

bool _onDispose(const Ctx &ctx) {
    log().log(QStringLiteral("_onDisposeAction"));
    // With the page unpaid, this zero also switches the title and tips to the timeout texts.
    ctx.dispatch(PayingActionCreator::onSetPayInSecondsAction(0));
    return false;
}

} // namespace

Effect<PayingState> buildPayingEffect() {
    // The initState and dispose lifecycle events start and stop the countdown; the rest are page
    // actions.
    return Effect<PayingState>()
        .on(Lifecycle::initState, &_onInitState)
        .on(Lifecycle::dispose, &_onDispose)
        .on(PayingAction::countDown, &_onCountDown)
        .on(PayingAction::payingTimeout, &_onPayingTimeout)
        .on(PayingAction::payingSucceed, &_onPayingSucceed)
        .on(PayingAction::checkPayingResult, &_onCheckPayingResult)
        .on(PayingAction::reopenPayPage, &_onReopenPayPage)
        .on(PayingAction::tapPaymentQuestion, &_onTapPaymentQuestion)
        .on(PayingAction::back, &_onBack);
}

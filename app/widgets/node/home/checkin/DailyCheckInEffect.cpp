/*
 * Runs the daily check-in flow as coroutines spawned from two action handlers. A press reads the
 * checked-in flag from the session's local data and opens the explanation dialog, whose buttons
 * differ by that flag. Confirming dispatches pressCheckingIn, whose handler calls the check-in API
 * under a loading overlay. On success the result dialog is spawned, the returned global data is
 * applied and the scaffold is told to update. Each coroutine checks ctx.alive() after every await
 * and stops once the page is gone.
 */
#include "DailyCheckInEffect.h"

#include "../../NodeRoutes.h"
#include "DailyCheckInAction.h"
#include "api/UserCalls.h"
#include "api/Api.h"
#include "data/Global.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "framework/PageBase.h"
#include "platform/UiServices.h"
#include "widgets/home/scaffold/ScaffoldAction.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/node/home/daily_check_in/effect"));
}

QCoro::Task<> explain(Context<NodeState> ctx, bool checkedIn) {
    const Env &env = ctx.env();
    DialogSpec spec;
    spec.header = DialogSpec::Header::custom;
    spec.headerIcon = QStringLiteral("assets/images/calendar.png");
    spec.body = QString::fromUtf8(DailyCheckIn::explanation);
    spec.buttons = DialogSpec::Buttons::yesNo;
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    if (checkedIn) {
        spec.headerStyle = QStringLiteral("ORANGE");
        spec.title = QStringLiteral("今天已签到，明天再来吧~");
        spec.yesText = QStringLiteral("好的");
        spec.noText = QStringLiteral("查看权益记录");
    } else {
        spec.headerStyle = QStringLiteral("GREEN");
        spec.title = QStringLiteral("每天点一下，续命~");
        spec.yesText = QStringLiteral("签到");
        spec.yesStyle = QStringLiteral("GREEN");
    }
    const QString key = co_await env.dialogs->open(spec);
    if (!ctx.alive())
        co_return;
    // When already checked in, "no" is the "查看权益记录" button and opens the bills page. When not,
    // "yes" is "签到", which starts the request by dispatching the action rather than calling
    // checkIn directly.
    if (checkedIn && key == QLatin1String("no"))
        co_await NodeRoutes::jump(env, QString::fromLatin1(NodeRoutes::bills));
    else if (!checkedIn && key == QLatin1String("yes"))
        ctx.dispatch(DailyCheckInActionCreator::pressCheckingIn());
}

bool _onPressDailyCheckInAction(const Context<NodeState> &ctx) {
    const Env &env = ctx.env();
    const bool checkedIn = Tools::getBoolValue(ctx.state().session.local, {"user", "is_checked_in"});
    log().log(QStringLiteral("_onPressDailyCheckInAction, 已签到: ") + (checkedIn ? "true" : "false"));
    if (env.dialogs)
        ctx.spawn(explain(ctx, checkedIn));
    return false; // the reducer redraws the entry
}

QCoro::Task<> showResult(Context<NodeState> ctx, QString message, bool won, QString buyText) {
    const Env &env = ctx.env();
    DialogSpec spec;
    spec.header = DialogSpec::Header::success;
    spec.title = QStringLiteral("签到成功！");
    spec.body = message;
    spec.buttons = DialogSpec::Buttons::yesNo;
    spec.yesText = won ? QStringLiteral("开心收下") : buyText;
    spec.yesStyle = QStringLiteral("GREEN");
    spec.noText = QStringLiteral("查看权益记录");
    const QString key = co_await env.dialogs->open(spec);
    if (!ctx.alive())
        co_return;
    if (key == QLatin1String("no")) {
        co_await NodeRoutes::jump(env, QString::fromLatin1(NodeRoutes::bills));
    } else if (key == QLatin1String("yes") && !won) {
        co_await NodeRoutes::jump(env, QString::fromLatin1(NodeRoutes::storeFromCheckIn));
        if (!ctx.alive())
            co_return;
        ctx.broadcast(ScaffoldActionCreator::onUpdateUIAction());
    }
}

QCoro::Task<> checkIn(Context<NodeState> ctx) {
    const Env &env = ctx.env();
    if (env.loading)
        env.loading->show(QStringLiteral("签到中.."));
    // The API client is dereferenced here, so the handler spawns this only when env.api is set.
    QCoro::Task<UserCalls::CheckInResult> call = UserCalls::checkIn(*env.api);
    const UserCalls::CheckInResult result = co_await call;
    // The overlay belongs to the window, not to the page: hide it whatever became of the page.
    if (env.loading)
        env.loading->hide();
    if (!ctx.alive())
        co_return;
    if (!result.ok) {
        log().log(QStringLiteral("_onPressCheckingInAction, 签到失败，跳过."));
        co_return;
    }
    const QString message = result.message;
    // A message containing "没获得" counts as a loss: the yes button then shows the product buy text
    // and leads to the store.
    const bool won = !message.contains(QStringLiteral("没获得"));
    const QString buyText = ctx.state().session.userString(QStringLiteral("product_buy_text"));
    if (env.dialogs)
        ctx.spawn(showResult(ctx, message, won, buyText));
    // The answer carries the whole global data: every page follows it through the session.
    if (Global *global = env.global) {
        global->updateData(result.globalDataRaw);
        ctx.broadcast(ScaffoldActionCreator::onUpdateUIAction());
    }
}

bool _onPressCheckingInAction(const Context<NodeState> &ctx) {
    log().log(QStringLiteral("_onPressCheckingInAction"));
    // Without an API client, no request starts and no overlay shows.
    if (ctx.env().api)
        ctx.spawn(checkIn(ctx));
    return true;
}

} // namespace

namespace DailyCheckIn {
QString entryColor(bool isCheckedIn) {
    return isCheckedIn ? QStringLiteral("#F69D21") : QStringLiteral("#15C073");
}
} // namespace DailyCheckIn

// Registers both handlers; pressCheckingIn is also dispatched when the explanation dialog is
// confirmed.
Effect<NodeState> buildDailyCheckInEffect() {
    return Effect<NodeState>()
        .on(DailyCheckInAction::pressDailyCheckIn, &_onPressDailyCheckInAction)
        .on(DailyCheckInAction::pressCheckingIn, &_onPressCheckingInAction);
}

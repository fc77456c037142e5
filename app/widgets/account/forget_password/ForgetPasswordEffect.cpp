/*
 * Runs the forget-password page's side effects: checking that the typed identifier is registered,
 * sending a reset code with a resend wait, and submitting the new password. Both buttons pass
 * identifierReady first. Each then spawns a coroutine that flags submitting, awaits the account
 * call and clears the flag. A sent code stamps the time in the session's local data and starts a
 * countdown that ticks itself down, so the wait survives leaving the page. Each resume after an
 * await checks ctx.alive() first.
 */
#include "ForgetPasswordEffect.h"

#include "AccountFlow.h"
#include "ForgetPasswordAction.h"
#include "ForgetPasswordFields.h"
#include "api/AccountCalls.h"
#include "common/Clock.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "session/Session.h"

#include <algorithm>

namespace ForgetPasswordTiming {

// Returns the seconds still to wait before another code may be asked for, from the stamp fetchCode
// writes; 0 with no session, no clock or no stamp. Example: a stamp 12 500 ms ago takes 12 seconds
// off resendSeconds, since integer division drops the 500 ms. A stamp older than the wait is
// clamped to 0.
int secondsLeft(const Env &env) {
    if (!env.session || !env.clock)
        return 0;
    const qint64 at = Tools::getIntValue(env.session->value().local, {QString::fromLatin1(requestedAtKey)}, 0);
    if (at <= 0)
        return 0;
    const qint64 elapsed = env.clock->nowMs() - at;
    if (elapsed < 0)
        return resendSeconds; // the clock went back: wait the whole time
    return int(std::max<qint64>(0, resendSeconds - elapsed / 1000));
}

} // namespace ForgetPasswordTiming

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/user/account/forget_password/effect"));
}

// Context and the identifier are by-value parameters, so the frame keeps them after the handler
// returns.
QCoro::Task<> checkRegistered(Context<ForgetPasswordState> ctx, QString identifier) {
    ctx.dispatch(ForgetPasswordActionCreator::onNetCheckingEmailRegistedAction(true));
    auto call = AccountCalls::checkIsRegistered(*ctx.env().api, identifier, AccountCalls::Scene::forgetPassword);
    const AccountCalls::CheckResult result = co_await call;
    if (!ctx.alive())
        co_return;
    if (!result.ok) {
        ctx.dispatch(ForgetPasswordActionCreator::onNetCheckingEmailRegistedAction(std::nullopt));
        ctx.dispatch(ForgetPasswordActionCreator::onEmailRegistedResultAction(std::nullopt));
        log().log(QStringLiteral("_onEmailCheckAndVerify, 接口返回异常，跳过."));
        co_return;
    }
    ctx.dispatch(ForgetPasswordActionCreator::onNetCheckingEmailRegistedAction(false));
    ctx.dispatch(ForgetPasswordActionCreator::onEmailRegistedResultAction(result.isRegistered));
}

bool _onEmailCheckAndVerify(const Context<ForgetPasswordState> &ctx) {
    log().log(QStringLiteral("_onEmailCheckAndVerify"));
    // Spawns the check only when AccountFlow::accountCheckWanted agrees.
    if (AccountFlow::accountCheckWanted(ctx, log()))
        ctx.spawn(checkRegistered(ctx, ctx.state().fields->email.text()));
    return true;
}

// Steps 1 to 3 of both buttons: the identifier is checked first; false stops the press.
bool identifierReady(const Context<ForgetPasswordState> &ctx, const QString &name) {
    const ForgetPasswordState s = ctx.state();
    if (!s.fields || !ctx.env().api || s.isSubmittingForm)
        return false;
    // Validated first, so an invalid identifier never starts a check; a valid one not yet known as
    // registered starts one through the effect's own action.
    const bool valid = s.fields->email.validate();
    if (valid && !s.emailIsRegisted)
        ctx.dispatch(ForgetPasswordActionCreator::emailCheckAndVerify());
    // Re-reads the state instead of the snapshot s, so a check now running, including one the
    // dispatch above may have flagged, stops this press. The user presses again after it answers.
    // Only true stops the press: false and nullopt pass.
    if (ctx.state().isCheckingEmailRegisted == true) {
        log().log(name + QStringLiteral(", 正在检查邮箱或手机号，跳过."));
        return false;
    }
    if (!valid) {
        log().log(name + QStringLiteral(", 表单校验不通过，跳过."));
        return false;
    }
    return true;
}

QCoro::Task<> fetchCode(Context<ForgetPasswordState> ctx, QString identifier) {
    const Env &env = ctx.env();
    ctx.dispatch(ForgetPasswordActionCreator::onNetSubmittingFormAction(true));
    auto call = AccountCalls::fetchResetCode(*env.api, identifier);
    const bool sent = co_await call;
    if (!ctx.alive())
        co_return;
    ctx.dispatch(ForgetPasswordActionCreator::onNetSubmittingFormAction(false));
    if (!sent) {
        log().log(QStringLiteral("_onTapFetchVerifyCode, 接口返回异常，跳过."));
        co_return;
    }
    // This stamp is what secondsLeft reads on a later visit; without a session or clock, only the
    // in-page countdown guards a resend.
    if (env.session && env.clock)
        env.session->setLocal(QString::fromLatin1(ForgetPasswordTiming::requestedAtKey), env.clock->nowMs());
    ctx.dispatch(ForgetPasswordActionCreator::onSetCurrentStepAction());
    ctx.dispatch(ForgetPasswordActionCreator::onSetFetchingVerifyCodeCountDownAction(
        ForgetPasswordTiming::resendSeconds));
}

bool _onTapFetchVerifyCode(const Context<ForgetPasswordState> &ctx) {
    log().log("_onTapFetchVerifyCode, current step: " + QString::number(ctx.state().submitStep));
    // A code asked for a moment ago (also before the page was last left) is not asked again.
    if (ctx.state().fetchingVerifyCodeCountDown > 0 || ForgetPasswordTiming::secondsLeft(ctx.env()) > 0) {
        log().log(QStringLiteral("_onTapFetchVerifyCode, 倒计时中，跳过."));
        return true;
    }
    if (!identifierReady(ctx, QStringLiteral("_onTapFetchVerifyCode")))
        return true;
    ctx.spawn(fetchCode(ctx, ctx.state().fields->email.text()));
    return true;
}

// Runs one step of the countdown: waits stepMs, then dispatches next, which brings the effect back
// to _onSetFetchingVerifyCodeCountDown.
QCoro::Task<> tick(Context<ForgetPasswordState> ctx, int next) {
    auto wait = ctx.env().clock->sleep(ForgetPasswordTiming::stepMs);
    co_await wait;
    if (!ctx.alive())
        co_return;
    ctx.dispatch(ForgetPasswordActionCreator::onSetFetchingVerifyCodeCountDownAction(next));
}

bool _onSetFetchingVerifyCodeCountDown(const int &seconds, const Context<ForgetPasswordState> &ctx) {
    // A negative value, the consumed marker, starts no tick.
    if (seconds < 0)
        return true;
    // Keeps the chain going: from 3, the ticks dispatch 2, 1 and 0, and at 0 no tick is spawned.
    // Without a clock the countdown stays where it is.
    if (seconds > 0 && ctx.env().clock)
        ctx.spawn(tick(ctx, seconds - 1));
    return false;
}

QCoro::Task<> reset(Context<ForgetPasswordState> ctx, QString identifier, QString code, QString newPassword) {
    const Env &env = ctx.env();
    ctx.dispatch(ForgetPasswordActionCreator::onNetSubmittingFormAction(true));
    auto call = AccountCalls::resetPassword(*env.api, identifier, code, newPassword);
    const AccountCalls::SessionResult result = co_await call;
    if (!ctx.alive())
        co_return;
    ctx.dispatch(ForgetPasswordActionCreator::onNetSubmittingFormAction(false));
    if (!result.ok || !AccountFlow::adoptSession(env, result.globalDataRaw)) {
        log().log(QStringLiteral("_onSubmitFormData, 接口返回异常，跳过."));
        co_return;
    }
    // The new password is the user's own: it is not shown again on screen.
    auto dialog = AccountFlow::showSuccess(env, result.message, QStringLiteral("请牢记新密码"), QStringLiteral("返回"));
    co_await dialog;
    if (!ctx.alive())
        co_return;
    AccountFlow::leavePage(env);
}

bool _onSubmitFormData(const Context<ForgetPasswordState> &ctx) {
    log().log("_onSubmitFormData, current step: " + QString::number(ctx.state().submitStep));
    if (!identifierReady(ctx, QStringLiteral("_onSubmitFormData")))
        return true;
    const ForgetPasswordFields *f = ctx.state().fields;
    // The three texts are copied at press time, so edits made during the call do not change what
    // is sent.
    ctx.spawn(reset(ctx, f->email.text(), f->verifyCode.text(), f->newPassword.text()));
    return true;
}

// A wait carried over from the last visit counts on from where it is.
bool _onInitState(const Context<ForgetPasswordState> &ctx) {
    const int left = ctx.state().fetchingVerifyCodeCountDown;
    // Starts at left - 1 because the value on screen already stands for the current step.
    if (left > 0 && ctx.env().clock)
        ctx.spawn(tick(ctx, left - 1));
    return false;
}

bool _onBack(const Context<ForgetPasswordState> &ctx) {
    AccountFlow::leavePage(ctx.env());
    return true;
}

} // namespace

Effect<ForgetPasswordState> buildForgetPasswordEffect() {
    return Effect<ForgetPasswordState>()
        .on(ForgetPasswordAction::emailCheckAndVerify, &_onEmailCheckAndVerify)
        .on(ForgetPasswordAction::tapFetchVerifyCode, &_onTapFetchVerifyCode)
        .on(ForgetPasswordAction::setFetchingVerifyCodeCountDown, &_onSetFetchingVerifyCodeCountDown)
        .on(ForgetPasswordAction::submitFormData, &_onSubmitFormData)
        .on(ForgetPasswordAction::back, &_onBack)
        .on(Lifecycle::initState, &_onInitState);
}

/*
 * Side effects of the log-in/register form: the account-exists check, the submission and the jump
 * to the reset page. The synchronous handlers read the state, validate the fields and spawn a
 * coroutine on the context. Each coroutine dispatches its running flag before the call and checks
 * ctx.alive() after every await, so a closed page is never touched. A successful submission then
 * adopts the session, stops a running proxy, awaits the success dialog and leaves the page, in
 * that order.
 */
#include "RegFormEffect.h"

#include "AccountFlow.h"
#include "RegFormAction.h"
#include "RegFormFields.h"
#include "api/AccountCalls.h"
#include "api/Api.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "proxy/ProxyService.h"
#include "routers/Navigator.h"
#include "session/Session.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/user/account/reg_form_component/effect"));
}

QCoro::Task<> checkRegistered(Context<RegFormState> ctx, QString identifier) {
    // The flag is set before the call, so a second check requested meanwhile is skipped by
    // accountCheckWanted.
    ctx.dispatch(RegFormActionCreator::onNetCheckingEmailRegistedAction(true));
    auto call = AccountCalls::checkIsRegistered(*ctx.env().api, identifier,
                                                AccountCalls::Scene::registerOrLogin);
    const AccountCalls::CheckResult result = co_await call;
    if (!ctx.alive())
        co_return;
    if (!result.ok) {
        // On failure both flags go back to unset. The status shows empty, and a later check may
        // run again.
        ctx.dispatch(RegFormActionCreator::onNetCheckingEmailRegistedAction(std::nullopt));
        ctx.dispatch(RegFormActionCreator::onEmailRegistedResultAction(std::nullopt));
        log().log(QStringLiteral("_onEmailCheckAndVerify, 接口返回异常，跳过."));
        co_return;
    }
    // A code the user typed before the answer stays.
    if (RegFormFields *fields = ctx.state().fields; fields && fields->inviteCode.text().isEmpty())
        fields->inviteCode.setText(result.parsedInviteCode);
    // The check ends before the answer is stored. identifierStatus shows an answer only when the
    // check flag is false.
    ctx.dispatch(RegFormActionCreator::onNetCheckingEmailRegistedAction(false));
    ctx.dispatch(RegFormActionCreator::onEmailRegistedResultAction(result.isRegistered));
}

bool _onEmailCheckAndVerify(const Context<RegFormState> &ctx) {
    log().log(QStringLiteral("_onEmailCheckAndVerify"));
    if (AccountFlow::accountCheckWanted(ctx, log()))
        ctx.spawn(checkRegistered(ctx, ctx.state().fields->email.text()));
    return true;
}

QCoro::Task<> submit(Context<RegFormState> ctx, bool logIn, AccountCalls::Credentials credentials) {
    const Env &env = ctx.env();
    ctx.dispatch(RegFormActionCreator::onNetSubmittingFormAction(true));
    // Taken before credentials is moved into the call. It is shown in the success dialog.
    const QString identifier = AccountCalls::withoutSpaces(credentials.identifier);
    auto call = AccountCalls::logInOrRegister(*env.api, logIn, std::move(credentials));
    const AccountCalls::SessionResult result = co_await call;
    if (!ctx.alive())
        co_return;
    ctx.dispatch(RegFormActionCreator::onNetSubmittingFormAction(false));
    // Registered meanwhile: log in with the same input, once (the retry goes to the login path).
    if (!logIn && result.code == AccountCalls::alreadyRegisteredCode) {
        log().log(QStringLiteral("_onSubmitFormData, 重复注册，跳过（自动重新登录）."));
        ctx.dispatch(RegFormActionCreator::onEmailRegistedResultAction(true));
        ctx.dispatch(RegFormActionCreator::submitFormData());
        co_return;
    }
    if (!result.ok) {
        log().log(QStringLiteral("_onSubmitFormData, 接口返回异常，跳过."));
        co_return;
    }
    // adoptSession shows its own toast on failure, so only the log is added here.
    if (!AccountFlow::adoptSession(env, result.globalDataRaw)) {
        log().log(QStringLiteral("_onSubmitFormData, 接口返回异常，跳过."));
        co_return;
    }
    // The proxy ran with the old account's node password: it stops, the user connects again.
    if (env.proxy && env.proxy->vpnIsOpen()) {
        Tools::showToast(env.toast, QStringLiteral("当前账号已切换，请重新连接VPN"));
        auto stop = env.proxy->stopProxy();
        // The stop is awaited before the dialog opens. The alive check follows because the page
        // may close meanwhile.
        co_await stop;
        if (!ctx.alive())
            co_return;
    }
    auto dialog = AccountFlow::showSuccess(env, result.message, QStringLiteral("当前账号: ") + identifier,
                                           QStringLiteral("返回我的"));
    // The page stays until the dialog's button is pressed.
    co_await dialog;
    if (!ctx.alive())
        co_return;
    AccountFlow::leavePage(env);
}

bool _onSubmitFormData(const Context<RegFormState> &ctx) {
    log().log(QStringLiteral("_onSubmitFormData"));
    // A copy taken before any dispatch below. Its flags may be older than the live state.
    const RegFormState s = ctx.state();
    RegFormFields *fields = s.fields;
    if (!fields || !ctx.env().api)
        return true;
    // One request at a time: a second press while one runs does nothing.
    if (s.isSubmittingForm) {
        log().log(QStringLiteral("_onSubmitFormData, 正在提交，跳过."));
        return true;
    }
    // The identifier is validated on every press. If its answer is still unknown, the check is
    // started even when the other fields fail.
    const bool identifierValid = fields->email.validate();
    if (identifierValid && !s.emailIsRegisted)
        ctx.dispatch(RegFormActionCreator::emailCheckAndVerify());
    // Short-circuited: the password shows its message only for a valid identifier. The invitation
    // code is checked only while its field is shown.
    const bool valid = identifierValid && fields->password.validate() &&
                       (!RegFormLook::showsInviteCode(s) || fields->inviteCode.validate());
    if (!valid) {
        log().log(QStringLiteral("_onSubmitFormData, 表单校验不通过，跳过."));
        return true;
    }
    // Reads the live state, not s, because the check dispatched just above may already have marked
    // itself running.
    if (ctx.state().isCheckingEmailRegisted == true) {
        log().log(QStringLiteral("_onSubmitFormData, 正在检查邮箱或手机号，跳过."));
        return true;
    }
    AccountCalls::Credentials credentials{
        .identifier = fields->email.text(),
        .password = fields->password.text(),
        .inviteCode = fields->inviteCode.text(),
    };
    if (s.inBindAccountPage)
        credentials.bindDeviceId = ctx.env().api->deviceId;
    // Only a known registered account logs in. An unknown or new one registers, and a collision
    // falls back to login as traced in submit.
    ctx.spawn(submit(ctx, s.emailIsRegisted == true, std::move(credentials)));
    return true;
}

bool _onOpenForgetPassword(const Context<RegFormState> &ctx) {
    if (Navigator *nav = ctx.env().navigator)
        ctx.spawn([](Navigator *n) -> QCoro::Task<> {
            auto jump = n->jump(QStringLiteral("/user/account/forget-password"));
            co_await jump;
        }(nav));
    return true;
}

} // namespace

// Only these three actions reach the effect. The reducer handles the rest.
Effect<RegFormState> buildRegFormEffect() {
    return Effect<RegFormState>()
        .on(RegFormAction::emailCheckAndVerify, &_onEmailCheckAndVerify)
        .on(RegFormAction::submitFormData, &_onSubmitFormData)
        .on(RegFormAction::openForgetPassword, &_onOpenForgetPassword);
}

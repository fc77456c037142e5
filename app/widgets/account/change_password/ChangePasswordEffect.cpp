/*
 * Runs the change-password page's side effects: the form submit, the jump to the forget-password
 * page, and leaving. A submit is guarded and validated synchronously. A coroutine then flags the
 * form as submitting, awaits the account call, clears the flag, adopts the returned session, and
 * waits on a success dialog before leaving. Each resume after an await first checks ctx.alive(),
 * so nothing is dispatched into a page that has closed meanwhile.
 */
#include "ChangePasswordEffect.h"

#include "AccountFlow.h"
#include "ChangePasswordAction.h"
#include "ChangePasswordFields.h"
#include "api/AccountCalls.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "routers/Navigator.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/user/account/change_password/effect"));
}

// Context and the texts are taken by value, so the coroutine frame keeps its own copies after the
// handler returns.
QCoro::Task<> change(Context<ChangePasswordState> ctx, QString oldPassword, QString newPassword, bool unbind) {
    const Env &env = ctx.env();
    ctx.dispatch(ChangePasswordActionCreator::onNetSubmittingFormAction(true));
    auto call = AccountCalls::changePassword(*env.api, oldPassword, newPassword, unbind);
    const AccountCalls::SessionResult result = co_await call;
    if (!ctx.alive())
        co_return;
    // The flag is cleared before the result is checked, so a failed call lets the user submit
    // again.
    ctx.dispatch(ChangePasswordActionCreator::onNetSubmittingFormAction(false));
    if (!result.ok || !AccountFlow::adoptSession(env, result.globalDataRaw)) {
        log().log(QStringLiteral("_onSubmitFormData, 接口返回异常，跳过."));
        co_return;
    }
    auto dialog = AccountFlow::showSuccess(env, QStringLiteral("已提交"), result.message, QStringLiteral("返回我的"));
    co_await dialog;
    if (!ctx.alive())
        co_return;
    AccountFlow::leavePage(env);
}

bool _onSubmitFormData(const Context<ChangePasswordState> &ctx) {
    log().log(QStringLiteral("_onSubmitFormData"));
    const ChangePasswordState s = ctx.state();
    ChangePasswordFields *f = s.fields;
    if (!f || !ctx.env().api || s.isSubmittingForm)
        return true;
    // Both fields are validated on their own lines rather than with &&, so the new password is
    // checked even when the old one fails.
    const bool oldValid = f->oldPassword.validate();
    const bool newValid = f->newPassword.validate();
    if (!oldValid || !newValid) {
        log().log(QStringLiteral("_onSubmitFormData, 表单校验不通过，跳过."));
        return true;
    }
    if (f->oldPassword.text() == f->newPassword.text()) {
        Tools::showToast(ctx.env().toast, QStringLiteral("新旧密码不能相同"));
        log().log(QStringLiteral("_onSubmitFormData, 表单密码相同，跳过."));
        return true;
    }
    log().log(QStringLiteral("_onSubmitFormData, 参数: {unbind_other_device: ") +
              (s.isUnbindOthersChecked ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('}'));
    ctx.spawn(change(ctx, f->oldPassword.text(), f->newPassword.text(), s.isUnbindOthersChecked));
    return true;
}

bool _onOpenForgetPassword(const Context<ChangePasswordState> &ctx) {
    if (Navigator *nav = ctx.env().navigator)
        ctx.spawn([](Navigator *n) -> QCoro::Task<> {
            auto jump = n->jump(QStringLiteral("/user/account/forget-password"));
            co_await jump;
        }(nav));
    return true;
}

bool _onBack(const Context<ChangePasswordState> &ctx) {
    AccountFlow::leavePage(ctx.env());
    return true;
}

} // namespace

Effect<ChangePasswordState> buildChangePasswordEffect() {
    return Effect<ChangePasswordState>()
        .on(ChangePasswordAction::submitFormData, &_onSubmitFormData)
        .on(ChangePasswordAction::openForgetPassword, &_onOpenForgetPassword)
        .on(ChangePasswordAction::back, &_onBack);
}

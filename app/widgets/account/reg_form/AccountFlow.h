#pragma once

#include "common/Env.h"
#include "common/Logger.h"
#include "framework/Context.h"

#include <QCoro/QCoroTask>
#include <QString>

/// The steps the account pages share once the service has answered with a new session.
namespace AccountFlow {

/// Makes the answer's global data the current one (user record, token), so every page follows
/// the new account. False, with the service's "bad body" toast, when the answer holds none.
bool adoptSession(const Env &env, const QString &globalDataRaw);

/// The success dialog: `title` over `body`, one button `button`; neither a tap outside nor the
/// back key closes it. Completes when the button is pressed.
QCoro::Task<> showSuccess(const Env &env, QString title, QString body, QString button);

/// Pops the page the account form is on.
void leavePage(const Env &env);

/// Whether a page's account-exists check runs now: a live page with its fields, no check under
/// way, a valid identifier. The log says why not.
template <class S> bool accountCheckWanted(const Context<S> &ctx, const Logger &log) {
    const S &s = ctx.state();
    if (!ctx.alive() || !ctx.env().api || !s.fields) {
        log.log(QStringLiteral("_onEmailCheckAndVerify, 页面不活跃，跳过."));
        return false;
    }
    if (s.isCheckingEmailRegisted == true) {
        log.log(QStringLiteral("_onEmailCheckAndVerify, 前面有重复请求，跳过."));
        return false;
    }
    if (!s.fields->email.validate()) {
        log.log(QStringLiteral("_onEmailCheckAndVerify, 表单校验不通过，跳过."));
        return false;
    }
    return true;
}

} // namespace AccountFlow

/*
 * Pure state transitions for the reset form, plus the view-facing decisions in ForgetPasswordLook.
 * Each handler copies the state, changes one member and returns the copy. Logging names only flags
 * and steps, never field text. buildForgetPasswordReducer maps each action to its handler and also
 * registers the session member with followSession.
 */
#include "ForgetPasswordReducer.h"

#include "ForgetPasswordAction.h"
#include "ForgetPasswordFields.h"
#include "common/Logger.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/user/account/forget_password/reducer"));
}

QString text(const std::optional<bool> &v) {
    return v ? (*v ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

ForgetPasswordState _onNetCheckingEmailRegisted(const ForgetPasswordState &s, const std::optional<bool> &v) {
    log().log("_onNetCheckingEmailRegisted, 请求中: " + text(v));
    ForgetPasswordState next = s;
    next.isCheckingEmailRegisted = v;
    return next;
}

ForgetPasswordState _onEmailRegistedResult(const ForgetPasswordState &s, const std::optional<bool> &v) {
    log().log("_onEmailRegistedResult, 请求结果: " + text(v));
    ForgetPasswordState next = s;
    next.emailIsRegisted = v;
    return next;
}

// The bool converts to an optional, so the log reads "true" or "false".
ForgetPasswordState _onNetSubmittingForm(const ForgetPasswordState &s, const bool &v) {
    log().log("_onNetSubmittingForm, 请求中: " + text(v));
    ForgetPasswordState next = s;
    next.isSubmittingForm = v;
    return next;
}

// The step is stored as given. identifierLocked treats any value other than 0 as "code sent".
ForgetPasswordState _onSetCurrentStep(const ForgetPasswordState &s, const int &step) {
    log().log("_onSetCurrentStep: " + QString::number(step));
    ForgetPasswordState next = s;
    next.submitStep = step;
    return next;
}

ForgetPasswordState _onToggleNewPasswordVisibility(const ForgetPasswordState &s) {
    ForgetPasswordState next = s;
    next.showNewPassword = !s.showNewPassword;
    return next;
}

// Negative seconds clamp to 0. For example, -3 is stored as 0, and countDownText then returns
// empty.
ForgetPasswordState _onFetFetchingVerifyCodeCountDown(const ForgetPasswordState &s, const int &seconds) {
    ForgetPasswordState next = s;
    next.fetchingVerifyCodeCountDown = std::max(0, seconds);
    return next;
}

// Nothing visible changes. The new revision only makes the state compare unequal, so the view's
// derived values are read again.
ForgetPasswordState _onUiUpdate(const ForgetPasswordState &s) {
    ForgetPasswordState next = s;
    ++next.uiRevision;
    return next;
}

// Returns the state unchanged when there is nothing to forget. Otherwise both the answer and the
// check flag are cleared, so the status shows empty for the new text.
ForgetPasswordState _onIdentifierEdited(const ForgetPasswordState &s) {
    if (!s.emailIsRegisted && !s.isCheckingEmailRegisted)
        return s;
    ForgetPasswordState next = s;
    next.emailIsRegisted.reset();
    next.isCheckingEmailRegisted.reset();
    return next;
}

} // namespace

// Each action has one handler. Actions not listed here are left to the effect.
Reducer<ForgetPasswordState> buildForgetPasswordReducer() {
    return Reducer<ForgetPasswordState>()
        .on(ForgetPasswordAction::netCheckingEmailRegisted, &_onNetCheckingEmailRegisted)
        .on(ForgetPasswordAction::emailRegistedResult, &_onEmailRegistedResult)
        .on(ForgetPasswordAction::netSubmittingForm, &_onNetSubmittingForm)
        .on(ForgetPasswordAction::setCurrentStep, &_onSetCurrentStep)
        .on(ForgetPasswordAction::toggleNewPasswordVisibility, &_onToggleNewPasswordVisibility)
        .on(ForgetPasswordAction::setFetchingVerifyCodeCountDown, &_onFetFetchingVerifyCodeCountDown)
        .on(ForgetPasswordAction::onUiUpdate, &_onUiUpdate)
        .on(ForgetPasswordAction::identifierEdited, &_onIdentifierEdited)
        .followSession(&ForgetPasswordState::session);
}

namespace ForgetPasswordLook {

bool identifierLocked(const ForgetPasswordState &s) {
    // Locked after a code was sent (any step other than 0), and while a check or a request runs.
    return s.submitStep != 0 || s.isCheckingEmailRegisted == true || s.isSubmittingForm;
}

bool submitEnabled(const ForgetPasswordState &s) {
    // Without fields there is nothing to send, so the button stays off.
    if (s.isCheckingEmailRegisted == true || s.isSubmittingForm || !s.fields)
        return false;
    return s.fields->email.text().size() >= 6 && s.fields->verifyCode.text().size() >= 6 &&
           s.fields->newPassword.text().size() >= 6;
}

// For example, 59 gives "59秒后获取". 0 or below gives empty, and the view then shows the fetch
// button.
QString countDownText(const ForgetPasswordState &s) {
    if (s.fetchingVerifyCodeCountDown <= 0)
        return {};
    return QString::number(s.fetchingVerifyCodeCountDown) + QStringLiteral("秒后获取");
}

} // namespace ForgetPasswordLook

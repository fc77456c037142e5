/*
 * Pure state transitions for the log-in/register form, plus the view-facing decisions in
 * RegFormLook. Each handler copies the state and changes one member. The submit label, the
 * invitation field and the lock all follow the tri-state emailIsRegisted together with the check
 * and submit flags.
 */
#include "RegFormReducer.h"

#include "RegFormAction.h"
#include "common/Logger.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/user/account/reg_form_component/reducer"));
}

QString text(const std::optional<bool> &v) {
    return v ? (*v ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

RegFormState _onNetCheckingEmailRegisted(const RegFormState &s, const std::optional<bool> &checking) {
    log().log("_onNetCheckingEmailRegisted, 请求中: " + text(checking));
    RegFormState next = s;
    next.isCheckingEmailRegisted = checking;
    return next;
}

RegFormState _onEmailRegistedResult(const RegFormState &s, const std::optional<bool> &registered) {
    log().log("_onEmailRegistedResult, 请求结果: " + text(registered));
    RegFormState next = s;
    next.emailIsRegisted = registered;
    return next;
}

// The bool converts to an optional for the log text.
RegFormState _onNetSubmittingForm(const RegFormState &s, const bool &submitting) {
    log().log("_onNetSubmittingForm, 请求中: " + text(submitting));
    RegFormState next = s;
    next.isSubmittingForm = submitting;
    return next;
}

RegFormState _onTogglePasswordVisibility(const RegFormState &s) {
    RegFormState next = s;
    next.showPassword = !s.showPassword;
    return next;
}

// A changed identifier is another account: forget what the service said about the last one.
RegFormState _onIdentifierEdited(const RegFormState &s) {
    // Returns the state unchanged when neither value is set, so the state only changes when there
    // was something to forget.
    if (!s.emailIsRegisted && !s.isCheckingEmailRegisted)
        return s;
    RegFormState next = s;
    next.emailIsRegisted.reset();
    next.isCheckingEmailRegisted.reset();
    return next;
}

} // namespace

Reducer<RegFormState> buildRegFormReducer() {
    return Reducer<RegFormState>()
        .on(RegFormAction::netCheckingEmailRegisted, &_onNetCheckingEmailRegisted)
        .on(RegFormAction::emailRegistedResult, &_onEmailRegistedResult)
        .on(RegFormAction::netSubmittingForm, &_onNetSubmittingForm)
        .on(RegFormAction::togglePasswordVisibility, &_onTogglePasswordVisibility)
        .on(RegFormAction::identifierEdited, &_onIdentifierEdited);
}

namespace RegFormLook {

// The same rule as the reset page. An answer counts only after the check has ended (false). A
// failed check leaves both unset, which gives none.
IdentifierStatus identifierStatus(const RegFormState &s) {
    if (s.isCheckingEmailRegisted == true)
        return IdentifierStatus::checking;
    if (s.isCheckingEmailRegisted == false && s.emailIsRegisted)
        return *s.emailIsRegisted ? IdentifierStatus::registered : IdentifierStatus::unregistered;
    return IdentifierStatus::none;
}

QString identifierStatusText(const RegFormState &s) {
    switch (identifierStatus(s)) {
    case IdentifierStatus::checking:
        return QStringLiteral("检查中");
    case IdentifierStatus::registered:
        return QStringLiteral("已注册");
    case IdentifierStatus::unregistered:
        return QStringLiteral("未注册");
    case IdentifierStatus::none:
        break;
    }
    return {};
}

QString submitText(const RegFormState &s) {
    // For example: unknown gives "登录或注册", true gives "登录" and false gives "注册".
    QString label = !s.emailIsRegisted ? QStringLiteral("登录或注册")
                    : *s.emailIsRegisted ? QStringLiteral("登录")
                                         : QStringLiteral("注册");
    // On the bind page the label gains "后绑定", for example "登录后绑定".
    if (s.inBindAccountPage)
        label += QStringLiteral("后绑定");
    return label;
}

bool showsInviteCode(const RegFormState &s) {
    // Only a confirmed new account shows the invitation code. An unknown answer hides it.
    return s.emailIsRegisted == false;
}

bool identifierLocked(const RegFormState &s) {
    return s.isCheckingEmailRegisted == true || s.isSubmittingForm;
}

bool submitEnabled(const RegFormState &s) {
    // Field validity does not gate the button. _onSubmitFormData validates the fields when it is
    // pressed.
    return !identifierLocked(s);
}

} // namespace RegFormLook

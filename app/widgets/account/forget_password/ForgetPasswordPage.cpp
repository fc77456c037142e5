/*
 * Builds the reset page's first state and lets ForgetPasswordView.qml read and drive it through
 * ForgetPasswordStore. initialState makes one ForgetPasswordFields and starts the countdown from
 * the stored request time. The page constructor then reparents those fields to itself, so every
 * later copy of the state points at the same field objects. The store's getters read the current
 * state and hand the button decisions to ForgetPasswordLook. Its invokables turn view events into
 * dispatched actions, which the reducer and effect handle.
 */
#include "ForgetPasswordPage.h"

#include "ForgetPasswordAction.h"
#include "ForgetPasswordEffect.h"
#include "ForgetPasswordFields.h"
#include "ForgetPasswordReducer.h"
#include "common/Tools.h"

namespace {
// Runs before the page exists, so the fields start without a parent until the constructor adopts
// them. The countdown is 0 when no request is stored.
ForgetPasswordState initialState(const Env &env) {
    ForgetPasswordState s;
    s.fields = new ForgetPasswordFields;
    // A code asked for a moment ago keeps its wait when the page is opened again.
    s.fetchingVerifyCodeCountDown = ForgetPasswordTiming::secondsLeft(env);
    return s;
}

// The identifier's look, as in the log-in form.
QString statusOf(const ForgetPasswordState &s) {
    // A running check wins. "registered" or "new" shows only once the check has ended (false) and
    // an answer is held. Empty when either is unset.
    if (s.isCheckingEmailRegisted == true)
        return QStringLiteral("checking");
    if (s.isCheckingEmailRegisted == false && s.emailIsRegisted)
        return *s.emailIsRegisted ? QStringLiteral("registered") : QStringLiteral("new");
    return {};
}
} // namespace

// initialState(env) is evaluated while the base is built. Reparenting afterwards ties the fields'
// lifetime to the page.
UserAccountForgetPasswordPage::UserAccountForgetPasswordPage(const Env &env, const RouteParams &)
    : Page<ForgetPasswordState>(env, initialState(env), buildForgetPasswordReducer(), buildForgetPasswordEffect()) {
    state().fields->setParent(this);
}

// Null only while no fields are set. The constructor sets them once, which is why the header can
// declare these properties CONSTANT.
FormField *ForgetPasswordStore::email() const {
    return state().fields ? &state().fields->email : nullptr;
}

FormField *ForgetPasswordStore::verifyCode() const {
    return state().fields ? &state().fields->verifyCode : nullptr;
}

FormField *ForgetPasswordStore::newPassword() const {
    return state().fields ? &state().fields->newPassword : nullptr;
}

QString ForgetPasswordStore::identifierStatus() const {
    return statusOf(state());
}

// Maps the three keys of statusOf to the labels shown beside the identifier. Any other key gives
// empty text.
QString ForgetPasswordStore::identifierStatusText() const {
    const QString s = statusOf(state());
    if (s == QLatin1String("checking"))
        return QStringLiteral("检查中");
    if (s == QLatin1String("registered"))
        return QStringLiteral("已注册");
    if (s == QLatin1String("new"))
        return QStringLiteral("未注册");
    return {};
}

bool ForgetPasswordStore::identifierLocked() const {
    return ForgetPasswordLook::identifierLocked(state());
}

bool ForgetPasswordStore::submitEnabled() const {
    return ForgetPasswordLook::submitEnabled(state());
}

QString ForgetPasswordStore::countDownText() const {
    return ForgetPasswordLook::countDownText(state());
}

QString ForgetPasswordStore::tipText() const {
    return Tools::getStringValue(state().session.imageTexts, {QStringLiteral("forget_password_tip_text")});
}

// The reset comes first, so the old registered answer is dropped before the revision bump. The
// texts live behind the fields pointer, so editing them leaves the state equal under operator==.
// Bumping uiRevision is what makes the new state differ.
void ForgetPasswordStore::identifierEdited() {
    dispatch(ForgetPasswordActionCreator::identifierEdited());
    dispatch(ForgetPasswordActionCreator::onUiUpdate());
}

// Leaving the identifier asks for the account-exists check. The effect decides whether it actually
// runs.
void ForgetPasswordStore::identifierLeft() {
    dispatch(ForgetPasswordActionCreator::emailCheckAndVerify());
}

void ForgetPasswordStore::fieldEdited() {
    dispatch(ForgetPasswordActionCreator::onUiUpdate());
}

void ForgetPasswordStore::fetchCode() {
    dispatch(ForgetPasswordActionCreator::tapFetchVerifyCode());
}

void ForgetPasswordStore::toggleNewPasswordVisibility() {
    dispatch(ForgetPasswordActionCreator::toggleNewPasswordVisibility());
}

void ForgetPasswordStore::submit() {
    dispatch(ForgetPasswordActionCreator::submitFormData());
}

void ForgetPasswordStore::back() {
    dispatch(ForgetPasswordActionCreator::back());
}

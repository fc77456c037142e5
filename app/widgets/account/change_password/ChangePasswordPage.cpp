/*
 * Builds the change-password page and the store that QML reads. The page starts with freshly made
 * form fields. The store's getters read the current state, while its invokables only dispatch
 * creator actions to the reducer and effect.
 */
#include "ChangePasswordPage.h"

#include "ChangePasswordAction.h"
#include "ChangePasswordEffect.h"
#include "ChangePasswordFields.h"
#include "ChangePasswordReducer.h"
#include "common/Tools.h"

namespace {
ChangePasswordState initialState() {
    ChangePasswordState s;
    // Made without a parent. Every copy of the state shares this one pointer, and the page
    // constructor takes ownership of it.
    s.fields = new ChangePasswordFields;
    return s;
}
} // namespace

UserAccountChangePasswordPage::UserAccountChangePasswordPage(const Env &env, const RouteParams &)
    : Page<ChangePasswordState>(env, initialState(), buildChangePasswordReducer(), buildChangePasswordEffect()) {
    // Reparented here because the page does not exist yet when initialState runs; the page's
    // QObject teardown then deletes the fields.
    state().fields->setParent(this);
}

FormField *ChangePasswordStore::oldPassword() const {
    return state().fields ? &state().fields->oldPassword : nullptr;
}

FormField *ChangePasswordStore::newPassword() const {
    return state().fields ? &state().fields->newPassword : nullptr;
}

QString ChangePasswordStore::accountLine() const {
    return QStringLiteral("当前账号: ") + state().session.userString(QStringLiteral("email"));
}

QString ChangePasswordStore::tipText() const {
    // Looks up the change_password_tip_text key in the session's imageTexts through
    // Tools::getStringValue.
    return Tools::getStringValue(state().session.imageTexts, {QStringLiteral("change_password_tip_text")});
}

void ChangePasswordStore::toggleOldPasswordVisibility() {
    dispatch(ChangePasswordActionCreator::toggleOldPasswordVisibility());
}

void ChangePasswordStore::toggleNewPasswordVisibility() {
    dispatch(ChangePasswordActionCreator::toggleNewPasswordVisibility());
}

void ChangePasswordStore::toggleUnbindOthers() {
    dispatch(ChangePasswordActionCreator::toggleUnbindOthersCheck());
}

void ChangePasswordStore::submit() {
    dispatch(ChangePasswordActionCreator::submitFormData());
}

void ChangePasswordStore::openForgetPassword() {
    dispatch(ChangePasswordActionCreator::openForgetPassword());
}

void ChangePasswordStore::back() {
    dispatch(ChangePasswordActionCreator::back());
}

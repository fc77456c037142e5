/*
 * Declares the reset page and the store its QML view binds to. The page fixes the state type, and
 * its reducer and effect come from buildForgetPasswordReducer and buildForgetPasswordEffect. The
 * store exposes the three fields as constant objects and the derived values as properties that all
 * re-read on `changed`. Its invokable methods are the only way the view acts on the state.
 */
#pragma once

#include "ForgetPasswordState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class FormField;
class ForgetPasswordStore;

/// "忘记密码" ("/user/account/forget-password"): a code to the account's address, then a new
/// password with it. The reset account becomes the current one.
class UserAccountForgetPasswordPage : public Page<ForgetPasswordState> {
public:
    using Store = ForgetPasswordStore;
    // The QML document the page shows; the store is what it binds to.
    static constexpr const char *view = "qrc:/Pomarel/Account/ForgetPasswordView.qml";
    // The route parameters are not used by this page.
    UserAccountForgetPasswordPage(const Env &env, const RouteParams &params);
};

/// What ForgetPasswordView.qml binds to.
class ForgetPasswordStore : public StoreOf<UserAccountForgetPasswordPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(FormField *email READ email CONSTANT)
    Q_PROPERTY(FormField *verifyCode READ verifyCode CONSTANT)
    Q_PROPERTY(FormField *newPassword READ newPassword CONSTANT)
    Q_PROPERTY(QString identifierStatus READ identifierStatus NOTIFY changed)
    Q_PROPERTY(QString identifierStatusText READ identifierStatusText NOTIFY changed)
    Q_PROPERTY(bool identifierLocked READ identifierLocked NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY changed)
    Q_PROPERTY(QString submitText READ submitText NOTIFY changed)
    Q_PROPERTY(QString countDownText READ countDownText NOTIFY changed)
    Q_PROPERTY(bool showNewPassword READ showNewPassword NOTIFY changed)
    Q_PROPERTY(QString tipText READ tipText NOTIFY changed)
public:
    using StoreOf::StoreOf;
    // These return the field objects themselves. QML edits their text in place rather than through
    // the store.
    FormField *email() const;
    FormField *verifyCode() const;
    FormField *newPassword() const;
    QString identifierStatus() const;
    QString identifierStatusText() const;
    bool identifierLocked() const;
    // Shows true while a code request or the reset runs.
    bool submitting() const { return state().isSubmittingForm; }
    bool submitEnabled() const;
    QString submitText() const { return state().submitBtnText; }
    QString countDownText() const;
    bool showNewPassword() const { return state().showNewPassword; }
    QString tipText() const;

    // Each of these dispatches one or two actions and returns at once. Their results arrive later
    // as state changes.
    Q_INVOKABLE void identifierEdited();
    Q_INVOKABLE void identifierLeft();
    Q_INVOKABLE void fieldEdited();
    Q_INVOKABLE void fetchCode();
    Q_INVOKABLE void toggleNewPasswordVisibility();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();
};

/*
 * Declares the change-password page and its QML store. The page ties ChangePasswordState to the
 * reducer and effect built for it. The store exposes the state as properties and turns each button
 * into a dispatch. Every changeable property shares the one changed signal, so any state change
 * makes QML re-read them all.
 */
#pragma once

#include "ChangePasswordState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class FormField;
// Forward-declared because the page's Store alias names it before its definition.
class ChangePasswordStore;

/// "密码修改" ("/user/account/change-password"): the signed-in user replaces the password; the
/// answer is the refreshed session.
class UserAccountChangePasswordPage : public Page<ChangePasswordState> {
public:
    using Store = ChangePasswordStore;
    static constexpr const char *view = "qrc:/Pomarel/Account/ChangePasswordView.qml";
    UserAccountChangePasswordPage(const Env &env, const RouteParams &params);
};

/// What ChangePasswordView.qml binds to.
class ChangePasswordStore : public StoreOf<UserAccountChangePasswordPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(FormField *oldPassword READ oldPassword CONSTANT)
    Q_PROPERTY(FormField *newPassword READ newPassword CONSTANT)
    Q_PROPERTY(bool showOldPassword READ showOldPassword NOTIFY changed)
    Q_PROPERTY(bool showNewPassword READ showNewPassword NOTIFY changed)
    Q_PROPERTY(bool unbindOthers READ unbindOthers NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QString accountLine READ accountLine NOTIFY changed)
    Q_PROPERTY(QString tipText READ tipText NOTIFY changed)
public:
    using StoreOf::StoreOf;
    // CONSTANT in QML because the fields object is set once when the page is built and is kept for
    // the page's life.
    FormField *oldPassword() const;
    FormField *newPassword() const;
    bool showOldPassword() const { return state().showOldPassword; }
    bool showNewPassword() const { return state().showNewPassword; }
    bool unbindOthers() const { return state().isUnbindOthersChecked; }
    // True while the change call is in flight.
    bool submitting() const { return state().isSubmittingForm; }
    /// "当前账号: " and the account's e-mail.
    QString accountLine() const;
    QString tipText() const;

    Q_INVOKABLE void toggleOldPasswordVisibility();
    Q_INVOKABLE void toggleNewPasswordVisibility();
    Q_INVOKABLE void toggleUnbindOthers();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void openForgetPassword();
    Q_INVOKABLE void back();
};

#pragma once

#include "SwitchState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class FormField;
class RegFormFields;
class AccountFormStore;

/// "账号切换" ("/user/account/switch"): log in to another account or register one. The form
/// logs in when the account exists and registers it when not; the answer becomes the session.
class UserAccountSwitchPage : public Page<SwitchState> {
public:
    using Store = AccountFormStore;
    static constexpr const char *view = "qrc:/Pomarel/Account/SwitchView.qml";
    UserAccountSwitchPage(const Env &env, const RouteParams &params);

protected:
    UserAccountSwitchPage(const Env &env, bool bindMode);

private:
    RegFormFields *m_fields;
};

/// What the switch and bind views bind to: the form's look, its three fields and the tip.
class AccountFormStore : public StoreOf<UserAccountSwitchPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(FormField *email READ email CONSTANT)
    Q_PROPERTY(FormField *password READ password CONSTANT)
    Q_PROPERTY(FormField *inviteCode READ inviteCode CONSTANT)
    Q_PROPERTY(QString identifierStatus READ identifierStatus NOTIFY changed)
    Q_PROPERTY(QString identifierStatusText READ identifierStatusText NOTIFY changed)
    Q_PROPERTY(bool identifierLocked READ identifierLocked NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY changed)
    Q_PROPERTY(QString submitText READ submitText NOTIFY changed)
    Q_PROPERTY(bool showInviteCode READ showInviteCode NOTIFY changed)
    Q_PROPERTY(bool showPassword READ showPassword NOTIFY changed)
    Q_PROPERTY(QString tipText READ tipText NOTIFY changed)
public:
    explicit AccountFormStore(UserAccountSwitchPage *page);

    FormField *email() const;
    FormField *password() const;
    FormField *inviteCode() const;
    /// "", "checking", "registered" or "new".
    QString identifierStatus() const;
    QString identifierStatusText() const;
    bool identifierLocked() const;
    bool submitting() const { return state().regForm.isSubmittingForm; }
    bool submitEnabled() const;
    QString submitText() const;
    bool showInviteCode() const;
    bool showPassword() const { return state().regForm.showPassword; }
    /// The service's "register_login_tip_text"; empty shows nothing.
    QString tipText() const;

    Q_INVOKABLE void identifierEdited();
    Q_INVOKABLE void identifierLeft();
    Q_INVOKABLE void togglePasswordVisibility();
    /// The password field's keyboard action: submits only for an existing account.
    Q_INVOKABLE void passwordAccepted();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void openForgetPassword();
    Q_INVOKABLE void back();
};

/*
 * Builds the account switch page and the store its view binds to. The page starts from a state
 * that already holds a new RegFormFields and the bind flag. It wires the switch reducer and an
 * effect for the back arrow, then attaches the registration form as a component over the regForm
 * slot, with the form's own reducer and effect. AccountFormStore reads that state for QML: field
 * getters give null when the state holds no fields, the look properties defer to RegFormLook, and
 * the invokables only dispatch.
 */
#include "SwitchPage.h"

#include "RegFormAction.h"
#include "RegFormEffect.h"
#include "RegFormFields.h"
#include "RegFormReducer.h"
#include "SwitchReducer.h"
#include "common/Env.h"
#include "common/Tools.h"
#include "routers/Navigator.h"

namespace {

// The page's only action of its own: the app bar's arrow.
enum class SwitchAction { back };

// Returns true even without a navigator, so the back action is consumed and never reaches a
// reducer.
bool _onBack(const Context<SwitchState> &ctx) {
    if (Navigator *nav = ctx.env().navigator)
        nav->back();
    return true;
}

// The fields pointer must be in the state before Page takes it, because the constructor reads it
// back from state() to fill m_fields.
SwitchState initialState(RegFormFields *fields, bool bindMode) {
    SwitchState s;
    s.regForm.fields = fields;
    s.regForm.inBindAccountPage = bindMode;
    return s;
}

} // namespace

// The routed constructor always builds switch mode; bind mode comes only through the protected
// constructor.
UserAccountSwitchPage::UserAccountSwitchPage(const Env &env, const RouteParams &)
    : UserAccountSwitchPage(env, false) {}

UserAccountSwitchPage::UserAccountSwitchPage(const Env &env, bool bindMode)
    : Page<SwitchState>(env, initialState(new RegFormFields, bindMode), buildSwitchReducer(),
                        Effect<SwitchState>().on(SwitchAction::back, &_onBack))
    , m_fields(state().regForm.fields) {
    // The page owns the fields its state points at.
    m_fields->setParent(this);
    // The component reaches the regForm member through the connector, so the form's reducer and
    // effect work on a RegFormState inside the SwitchState.
    addComponent<RegFormState>(memberConnector(&SwitchState::regForm), buildRegFormReducer(),
                               buildRegFormEffect());
}

AccountFormStore::AccountFormStore(UserAccountSwitchPage *page)
    : StoreOf(page) {}

// Gives null once the state holds no fields pointer; otherwise the address of the field inside the
// page-owned RegFormFields.
FormField *AccountFormStore::email() const {
    return state().regForm.fields ? &state().regForm.fields->email : nullptr;
}

FormField *AccountFormStore::password() const {
    return state().regForm.fields ? &state().regForm.fields->password : nullptr;
}

FormField *AccountFormStore::inviteCode() const {
    return state().regForm.fields ? &state().regForm.fields->inviteCode : nullptr;
}

// Maps the four statuses to the strings the view matches on; unregistered becomes "new", and none
// falls out of the switch to an empty string.
QString AccountFormStore::identifierStatus() const {
    switch (RegFormLook::identifierStatus(state().regForm)) {
    case RegFormLook::IdentifierStatus::checking:
        return QStringLiteral("checking");
    case RegFormLook::IdentifierStatus::registered:
        return QStringLiteral("registered");
    case RegFormLook::IdentifierStatus::unregistered:
        return QStringLiteral("new");
    case RegFormLook::IdentifierStatus::none:
        break;
    }
    return {};
}

QString AccountFormStore::identifierStatusText() const {
    return RegFormLook::identifierStatusText(state().regForm);
}

bool AccountFormStore::identifierLocked() const {
    return RegFormLook::identifierLocked(state().regForm);
}

bool AccountFormStore::submitEnabled() const {
    return RegFormLook::submitEnabled(state().regForm);
}

QString AccountFormStore::submitText() const {
    return RegFormLook::submitText(state().regForm);
}

bool AccountFormStore::showInviteCode() const {
    return RegFormLook::showsInviteCode(state().regForm);
}

QString AccountFormStore::tipText() const {
    return Tools::getStringValue(state().session.imageTexts, {QStringLiteral("register_login_tip_text")});
}

void AccountFormStore::identifierEdited() {
    dispatch(RegFormActionCreator::identifierEdited());
}

// Leaving the field starts the registration check, unlike an edit, which dispatches
// identifierEdited.
void AccountFormStore::identifierLeft() {
    dispatch(RegFormActionCreator::emailCheckAndVerify());
}

void AccountFormStore::togglePasswordVisibility() {
    dispatch(RegFormActionCreator::togglePasswordVisibility());
}

// Only a definite true submits; none (no answer yet) and false (a new account) do nothing, so the
// keyboard action cannot start a registration.
void AccountFormStore::passwordAccepted() {
    if (state().regForm.emailIsRegisted == true)
        dispatch(RegFormActionCreator::submitFormData());
}

// Dispatches without checking; whether presses are accepted is exposed separately through
// submitEnabled.
void AccountFormStore::submit() {
    dispatch(RegFormActionCreator::submitFormData());
}

void AccountFormStore::openForgetPassword() {
    dispatch(RegFormActionCreator::openForgetPassword());
}

// Dispatches the page's own SwitchAction, which the page effect handles in _onBack.
void AccountFormStore::back() {
    dispatch(Action(SwitchAction::back));
}

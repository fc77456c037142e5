#pragma once

#include "framework/Action.h"

#include <optional>

enum class RegFormAction {
    netCheckingEmailRegisted, // std::optional<bool>
    emailRegistedResult,      // std::optional<bool>
    netSubmittingForm,        // bool
    togglePasswordVisibility, // no payload
    identifierEdited,         // no payload: the identifier's text changed, the answer is forgotten
    emailCheckAndVerify,      // no payload: effect, the account-exists check
    submitFormData,           // no payload: effect, log in or register
    openForgetPassword,       // no payload: effect, the reset page
};

struct RegFormActionCreator {
    static Action onNetCheckingEmailRegistedAction(std::optional<bool> checking) {
        return Action(RegFormAction::netCheckingEmailRegisted, checking);
    }
    static Action onEmailRegistedResultAction(std::optional<bool> registered) {
        return Action(RegFormAction::emailRegistedResult, registered);
    }
    static Action onNetSubmittingFormAction(bool submitting) {
        return Action(RegFormAction::netSubmittingForm, submitting);
    }
    static Action togglePasswordVisibility() { return Action(RegFormAction::togglePasswordVisibility); }
    static Action identifierEdited() { return Action(RegFormAction::identifierEdited); }
    static Action emailCheckAndVerify() { return Action(RegFormAction::emailCheckAndVerify); }
    static Action submitFormData() { return Action(RegFormAction::submitFormData); }
    static Action openForgetPassword() { return Action(RegFormAction::openForgetPassword); }
};

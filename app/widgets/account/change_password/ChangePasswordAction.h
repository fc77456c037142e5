/*
 * Names every change-password action with its payload type and gives one creator per action, so
 * callers never build an Action by hand. Actions marked effect are handled by the effect; the rest
 * change state in the reducer.
 */
#pragma once

#include "framework/Action.h"

enum class ChangePasswordAction {
    toggleOldPasswordVisibility, // no payload
    toggleNewPasswordVisibility, // no payload
    toggleUnbindOthersCheck,     // no payload
    netSubmittingForm,           // bool
    submitFormData,              // no payload: effect
    openForgetPassword,          // no payload: effect
    back,                        // no payload: effect
};

struct ChangePasswordActionCreator {
    static Action toggleOldPasswordVisibility() {
        return Action(ChangePasswordAction::toggleOldPasswordVisibility);
    }
    static Action toggleNewPasswordVisibility() {
        return Action(ChangePasswordAction::toggleNewPasswordVisibility);
    }
    static Action toggleUnbindOthersCheck() { return Action(ChangePasswordAction::toggleUnbindOthersCheck); }
    // The reducer reads this payload as a bool, so it must be passed as one.
    static Action onNetSubmittingFormAction(bool v) { return Action(ChangePasswordAction::netSubmittingForm, v); }
    static Action submitFormData() { return Action(ChangePasswordAction::submitFormData); }
    static Action openForgetPassword() { return Action(ChangePasswordAction::openForgetPassword); }
    static Action back() { return Action(ChangePasswordAction::back); }
};

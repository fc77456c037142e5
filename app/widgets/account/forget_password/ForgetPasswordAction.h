/*
 * Names every forget-password action with its payload type and gives one creator per action. The
 * effect handles the actions marked effect. It also watches the countdown action to keep the
 * countdown ticking.
 */
#pragma once

#include "framework/Action.h"

#include <optional>

enum class ForgetPasswordAction {
    // True while the registration check runs, false after it answers, nullopt when it failed.
    netCheckingEmailRegisted,        // std::optional<bool>
    emailRegistedResult,             // std::optional<bool>
    netSubmittingForm,               // bool
    onUiUpdate,                      // no payload
    setCurrentStep,                  // int
    toggleNewPasswordVisibility,     // no payload
    // The effect counts this down one step at a time; a negative value stops the chain.
    setFetchingVerifyCodeCountDown,  // int seconds, or -1 (consumed)
    identifierEdited,                // no payload
    emailCheckAndVerify,             // no payload: effect
    tapFetchVerifyCode,              // no payload: effect
    submitFormData,                  // no payload: effect
    back,                            // no payload: effect
};

struct ForgetPasswordActionCreator {
    static Action onNetCheckingEmailRegistedAction(std::optional<bool> v) {
        return Action(ForgetPasswordAction::netCheckingEmailRegisted, v);
    }
    // Nullopt when the check failed; otherwise whether the identifier is registered.
    static Action onEmailRegistedResultAction(std::optional<bool> v) {
        return Action(ForgetPasswordAction::emailRegistedResult, v);
    }
    static Action onNetSubmittingFormAction(bool v) { return Action(ForgetPasswordAction::netSubmittingForm, v); }
    static Action onUiUpdate() { return Action(ForgetPasswordAction::onUiUpdate); }
    // Always sets step 1, the step the effect moves to once a reset code is sent.
    static Action onSetCurrentStepAction() { return Action(ForgetPasswordAction::setCurrentStep, 1); }
    static Action toggleNewPasswordVisibility() {
        return Action(ForgetPasswordAction::toggleNewPasswordVisibility);
    }
    static Action onSetFetchingVerifyCodeCountDownAction(int seconds) {
        return Action(ForgetPasswordAction::setFetchingVerifyCodeCountDown, seconds);
    }
    static Action identifierEdited() { return Action(ForgetPasswordAction::identifierEdited); }
    static Action emailCheckAndVerify() { return Action(ForgetPasswordAction::emailCheckAndVerify); }
    static Action tapFetchVerifyCode() { return Action(ForgetPasswordAction::tapFetchVerifyCode); }
    static Action submitFormData() { return Action(ForgetPasswordAction::submitFormData); }
    static Action back() { return Action(ForgetPasswordAction::back); }
};

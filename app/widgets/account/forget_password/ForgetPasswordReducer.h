#pragma once

#include "ForgetPasswordState.h"
#include "framework/Reducer.h"

Reducer<ForgetPasswordState> buildForgetPasswordReducer();

/// The reset form's decisions for the view.
namespace ForgetPasswordLook {
/// The button takes presses when nothing runs and each field holds at least 6 characters.
bool submitEnabled(const ForgetPasswordState &s);
/// The identifier is locked once a code was sent, and while a check or a request runs.
bool identifierLocked(const ForgetPasswordState &s);
/// "59秒后获取" while counting down, else empty (the button "获取验证码" shows).
QString countDownText(const ForgetPasswordState &s);
} // namespace ForgetPasswordLook

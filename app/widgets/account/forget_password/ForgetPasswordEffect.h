#pragma once

#include "ForgetPasswordState.h"
#include "framework/Effect.h"

struct Env;

namespace ForgetPasswordTiming {
/// Seconds before another code may be asked for, and one step of the countdown.
inline constexpr int resendSeconds = 59;
inline constexpr int stepMs = 995;
/// The local-data key of the time the last code was asked for.
inline constexpr const char *requestedAtKey = "resetCodeRequestedAtMs";
/// Seconds left of the resend wait from the last request, 0 when none.
int secondsLeft(const Env &env);
} // namespace ForgetPasswordTiming

Effect<ForgetPasswordState> buildForgetPasswordEffect();

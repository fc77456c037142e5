#pragma once

#include "SplashState.h"
#include "framework/Effect.h"

/// How long the logo stays: the countdown ticks every 500 ms, shows the logo for at least
/// 2 ticks more and waits at most 5 ticks more for the first global data answer.
struct SplashTiming {
    static constexpr int tickMs = 500;
    static constexpr int logoTicks = 2;
    static constexpr int waitingTicks = 5;
};

Effect<SplashState> buildSplashEffect();

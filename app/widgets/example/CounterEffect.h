/*
 * Declares the builder of the example counter page's side-effect handlers.
 */
#pragma once

#include "CounterState.h"
#include "framework/Effect.h"

Effect<CounterState> buildCounterEffect();

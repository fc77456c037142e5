/*
 * Declares the payment page's effect factory, defined in PayingEffect.cpp.
 */
#pragma once

#include "PayingState.h"
#include "framework/Effect.h"

Effect<PayingState> buildPayingEffect();

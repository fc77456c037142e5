/*
 * Declares the builder of the FAQ page's effect.
 */
#pragma once

#include "FaqState.h"
#include "framework/Effect.h"

Effect<FaqState> buildFaqEffect();

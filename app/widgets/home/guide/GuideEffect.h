/*
 * Declares the builder of the guide page's effect handlers.
 */
#pragma once

#include "GuideState.h"
#include "framework/Effect.h"

Effect<GuideState> buildGuideEffect();

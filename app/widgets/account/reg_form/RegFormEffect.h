/*
 * Declares the builder of the log-in/register form's effect handlers.
 */
#pragma once

#include "RegFormState.h"
#include "framework/Effect.h"

Effect<RegFormState> buildRegFormEffect();

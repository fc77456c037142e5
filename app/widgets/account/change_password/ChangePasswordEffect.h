/*
 * Declares the builder of the change-password page's side-effect handlers.
 */
#pragma once

#include "ChangePasswordState.h"
#include "framework/Effect.h"

Effect<ChangePasswordState> buildChangePasswordEffect();

/*
 * Declares the invite page's effect builder, whose handlers InviteEffect.cpp defines.
 */
#pragma once

#include "InviteState.h"
#include "framework/Effect.h"

Effect<InviteState> buildInviteEffect();

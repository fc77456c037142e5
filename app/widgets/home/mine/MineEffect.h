/*
 * Declares the factory that builds the mine page's effect handlers.
 */
#pragma once

#include "MineState.h"
#include "framework/Effect.h"

Effect<MineState> buildMineEffect();

#pragma once

#include "../NodeState.h"
#include "framework/Effect.h"

/// The group header's information dialog and the more-nodes offer under the last group.
Effect<NodeState> buildGroupEffect();

#pragma once

#include "NodeState.h"
#include "framework/Effect.h"

/// The node home page's own effects: building, reloading, refreshing, the announcement.
Effect<NodeState> buildNodeEffect();

namespace NodeTiming {
inline constexpr int droppedSelectionSaveMs = 200;
}

#pragma once

#include "../../NodeState.h"
#include "framework/Effect.h"

/// The row effects: pressing a node, its favourite button, and the latency probes.
Effect<NodeState> buildItemEffect();

/// Starts the latency round of the rows of the current build: the row at `sequence` k is probed
/// (k × 110 + 300) ms after the build. A later build ends the round.
void startLatencyProbes(const Context<NodeState> &ctx);

namespace ItemTiming {
inline constexpr int probeStartMs = 300;
inline constexpr int probeStepMs = 110;
inline constexpr int pressProbeMs = 100;
inline constexpr int pressSaveMs = 300;
inline constexpr int collectToastMs = 1000;
} // namespace ItemTiming

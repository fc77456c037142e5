/*
 * Declares the builder of the traffic-record page's effect.
 */
#pragma once

#include "FlowRecordsState.h"
#include "framework/Effect.h"

Effect<FlowRecordsState> buildFlowRecordsEffect();

/*
 * Declares the factory that builds the mine page's reducer.
 */
#pragma once

#include "MineState.h"
#include "framework/Reducer.h"

Reducer<MineState> buildMineReducer();

/*
 * Declares the builder of the example counter's reducer.
 */
#pragma once

#include "CounterState.h"
#include "framework/Reducer.h"

Reducer<CounterState> buildCounterReducer();

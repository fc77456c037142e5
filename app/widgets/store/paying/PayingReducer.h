/*
 * Declares the builder of the paying page's reducer over PayingState.
 */
#pragma once

#include "PayingState.h"
#include "framework/Reducer.h"

Reducer<PayingState> buildPayingReducer();

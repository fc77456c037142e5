/*
 * Declares the switch page's reducer builder, which keeps the session current.
 */
#pragma once

#include "SwitchState.h"
#include "framework/Reducer.h"

Reducer<SwitchState> buildSwitchReducer();

/*
 * Declares the settings page's reducer factory, defined in SettingsReducer.cpp.
 */
#pragma once

#include "SettingsState.h"
#include "framework/Reducer.h"

Reducer<SettingsState> buildSettingsReducer();

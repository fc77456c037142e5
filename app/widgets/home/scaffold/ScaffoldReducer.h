#pragma once

#include "ScaffoldState.h"
#include "framework/Reducer.h"

/// The scaffold's reducer: the tab shown, and the session with the button's look.
Reducer<ScaffoldState> buildScaffoldReducer();

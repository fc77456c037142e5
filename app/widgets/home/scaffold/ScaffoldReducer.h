#pragma once

#include "ScaffoldState.h"
#include "framework/Reducer.h"

#include <functional>

/// The scaffold's reducer. The end of a switch shows the connection as the proxy service last
/// saw it; `vpnIsOpen` reads that.
Reducer<ScaffoldState> buildScaffoldReducer(std::function<bool()> vpnIsOpen);

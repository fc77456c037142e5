#pragma once

#include "ItemState.h"
#include "framework/Reducer.h"

/// Every row sees every row action; the node id in the payload picks the row that changes.
Reducer<ItemState> buildItemReducer();

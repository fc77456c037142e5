#pragma once

#include "BillState.h"
#include "framework/Reducer.h"

Reducer<BillListState> buildBillReducer();

namespace BillReducer {
/// A page whose summary says it is new replaces the summary; any other keeps the last one.
BillListState pageLoaded(const BillListState &s, const PageLoad &load);
} // namespace BillReducer

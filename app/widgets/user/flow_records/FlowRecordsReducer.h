#pragma once

#include "FlowRecordsState.h"
#include "api/BillCalls.h"
#include "framework/Reducer.h"

Reducer<FlowRecordsState> buildFlowRecordsReducer();

namespace FlowRecordsReducer {
FlowRecordsState initRequesting(const FlowRecordsState &s, const bool &on);
/// A good answer replaces the days; every day starts closed.
FlowRecordsState newDataLoaded(const FlowRecordsState &s, const BillCalls::FlowRecord &record);
FlowRecordsState toggleTitleExpand(const FlowRecordsState &s, const int &index);
} // namespace FlowRecordsReducer

#pragma once

#include "framework/Action.h"

enum class BillListAction {
    openFlowRecords, // no payload: the app bar's "流量记录"
    back,            // no payload
};

struct BillListActionCreator {
    static Action openFlowRecords() { return Action(BillListAction::openFlowRecords); }
    static Action back() { return Action(BillListAction::back); }
};

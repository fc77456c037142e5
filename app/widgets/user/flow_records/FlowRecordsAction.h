/*
 * Actions of the traffic-record page, and creators that pack each action with its payload. The
 * effect handles initRequest and back. The reducer handles initRequesting, newDataLoaded and
 * toggleTitleExpand. The store's toggle, reload and back dispatch through these creators.
 */
#pragma once

#include "api/BillCalls.h"
#include "framework/Action.h"

enum class FlowRecordsAction {
    initRequest,       // no payload: load (also at the start)
    initRequesting,    // bool
    newDataLoaded,     // BillCalls::FlowRecord
    toggleTitleExpand, // int: the day index
    back,
};

struct FlowRecordsActionCreator {
    static Action initRequest() { return Action(FlowRecordsAction::initRequest); }
    static Action initRequesting(bool on) { return Action(FlowRecordsAction::initRequesting, on); }
    static Action newDataLoaded(BillCalls::FlowRecord record) {
        return Action(FlowRecordsAction::newDataLoaded, std::move(record));
    }
    static Action toggleTitleExpand(int index) { return Action(FlowRecordsAction::toggleTitleExpand, index); }
    static Action back() { return Action(FlowRecordsAction::back); }
};

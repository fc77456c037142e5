/*
 * Reducer handlers for the traffic record. Each returns a changed copy of the state, and
 * buildFlowRecordsReducer binds them to their actions.
 */
#include "FlowRecordsReducer.h"

#include "FlowRecordsAction.h"
#include "common/Logger.h"

namespace {
Logger &log() {
    return Logger::of(QStringLiteral("/user/flow_records/reducer"));
}
} // namespace

namespace FlowRecordsReducer {

FlowRecordsState initRequesting(const FlowRecordsState &s, const bool &on) {
    log().log(QStringLiteral("_onIsInitRequesting, isInitRequesting: %1").arg(on));
    FlowRecordsState n = s;
    n.isInitRequesting = on;
    return n;
}

FlowRecordsState newDataLoaded(const FlowRecordsState &s, const BillCalls::FlowRecord &record) {
    log().log(QStringLiteral("_onNewDataLoaded, days: %1").arg(record.days.size()));
    FlowRecordsState n = s;
    n.hintText = record.hintText;
    n.dailyData = record.days;
    // expanded is rebuilt with one false per day, so its indices line up with dailyData, and
    // panels open before a reload close again.
    n.expanded = QList<bool>(record.days.size(), false);
    return n;
}

FlowRecordsState toggleTitleExpand(const FlowRecordsState &s, const int &index) {
    // An index outside expanded leaves the state unchanged and is not logged: with three days,
    // index 3 or -1 does nothing.
    if (index < 0 || index >= s.expanded.size())
        return s;
    log().log(QStringLiteral("_onToggleTitleExpand, data: %1").arg(index));
    FlowRecordsState n = s;
    n.expanded[index] = !n.expanded[index];
    return n;
}

} // namespace FlowRecordsReducer

Reducer<FlowRecordsState> buildFlowRecordsReducer() {
    using namespace FlowRecordsReducer;
    return Reducer<FlowRecordsState>()
        .on(FlowRecordsAction::initRequesting, &initRequesting)
        .on(FlowRecordsAction::newDataLoaded, &newDataLoaded)
        .on(FlowRecordsAction::toggleTitleExpand, &toggleTitleExpand);
}

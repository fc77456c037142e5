/*
 * Maps the node page's actions to pure state changes: each handler copies the current NodeState,
 * changes one or two fields and returns the copy, leaving the old state as it was.
 * buildNodeReducer wires each handler to its action and makes the state follow the session through
 * followSession. Both setReloadNodeResult and reloadAnswered reach the same handler, which only
 * records whether the reload failed.
 */
#include "NodeReducer.h"

#include "NodeAction.h"
#include "common/Logger.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/node/home/reducer"));
}

NodeState _onSetAnnouncementMessage(const NodeState &s, const AnnouncementUpdate &p) {
    NodeState next = s;
    next.announcement = p.message;
    next.unreadMessages = p.unreadMessages;
    return next;
}

NodeState _onNetReloadingNodeData(const NodeState &s, const bool &on) {
    NodeState next = s;
    next.isReloading = on;
    return next;
}

// The effect has already put a fresh build in place when the reload succeeded.
NodeState _onSetReloadNodeResult(const NodeState &s, const bool &ok) {
    log().log(QStringLiteral("_onSetReloadNodeResult, payload: ") + (ok ? "true" : "false"));
    NodeState next = s;
    next.reloadFailed = !ok;
    return next;
}

NodeState _onPullToRefresh(const NodeState &s) {
    NodeState next = s;
    // Each pull bumps the counter once, say from 3 to 4, and the view closes its indicator on that
    // change.
    ++next.refreshEnds;
    return next;
}

NodeState _onRebuildState(const NodeState &s, const NodeState &fresh) {
    // Everything else, the selection and the generation included, comes from the fresh build.
    NodeState next = fresh;
    // The pull's end count only ever grows, so a view that watches it never misses one.
    next.refreshEnds = s.refreshEnds;
    return next;
}

NodeState _onSelectNode(const NodeState &s, const qint64 &nodeId) {
    NodeState next = s;
    next.selectedNodeId = nodeId;
    return next;
}

} // namespace

Reducer<NodeState> buildNodeReducer() {
    return Reducer<NodeState>()
        .on(NodeAction::setAnnouncementMessage, &_onSetAnnouncementMessage)
        .on(NodeAction::netReloadingNodeData, &_onNetReloadingNodeData)
        .on(NodeAction::setReloadNodeResult, &_onSetReloadNodeResult)
        .on(NodeAction::reloadAnswered, &_onSetReloadNodeResult)
        .on(NodeAction::pullToRefresh, &_onPullToRefresh)
        .on(NodeAction::rebuildState, &_onRebuildState)
        .on(NodeAction::selectNode, &_onSelectNode)
        .followSession(&NodeState::session);
}

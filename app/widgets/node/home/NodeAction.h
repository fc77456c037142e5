#pragma once

#include "NodeState.h"
#include "framework/Action.h"

#include <QVariantMap>

enum class NodeAction {
    setAnnouncementMessage,   // AnnouncementUpdate
    netReloadingNodeData,     // bool
    setReloadNodeResult,      // bool: the reload's outcome; a successful one builds the page anew
    reloadAnswered,           // bool: the outcome of a reload whose answer already built the page
    pullToRefresh,            // none
    pressAnnouncementMessage, // none
    reloadNodeData,           // QVariantMap {needFetchData: bool, default true}
    updateMainUI,             // none
    rebuildState,             // NodeState: a fresh build from the global and local data
    selectNode,               // qint64: the node now selected
    openSettings,             // none: the app bar's settings button
};

/// Payload of setAnnouncementMessage: the newest unread message and the unread count with it.
struct AnnouncementUpdate {
    QVariantMap message;
    qint64 unreadMessages = 0;
};

struct NodeActionCreator {
    static Action setAnnouncementMessage(QVariantMap message, qint64 unread) {
        return Action(NodeAction::setAnnouncementMessage, AnnouncementUpdate{std::move(message), unread});
    }
    static Action netReloadingNodeData(bool on) { return Action(NodeAction::netReloadingNodeData, on); }
    static Action setReloadNodeResult(bool ok) { return Action(NodeAction::setReloadNodeResult, ok); }
    static Action reloadAnswered(bool ok) { return Action(NodeAction::reloadAnswered, ok); }
    static Action pullToRefresh() { return Action(NodeAction::pullToRefresh); }
    static Action pressAnnouncementMessage() { return Action(NodeAction::pressAnnouncementMessage); }
    static Action reloadNodeData(bool needFetchData = true) {
        return Action(NodeAction::reloadNodeData,
                      QVariantMap{{QStringLiteral("needFetchData"), needFetchData}});
    }
    static Action updateMainUI() { return Action(NodeAction::updateMainUI); }
    static Action rebuildState(NodeState state) { return Action(NodeAction::rebuildState, std::move(state)); }
    static Action selectNode(qint64 nodeId) { return Action(NodeAction::selectNode, nodeId); }
    static Action openSettings() { return Action(NodeAction::openSettings); }
};

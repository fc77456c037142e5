#pragma once

#include "group/GroupState.h"
#include "session/Session.h"

#include <QList>
#include <QVariant>

/// The node home page: the announcement, the node groups with their rows, and the reload marks.
struct NodeState {
    /// Raised by every build; a latency probe of an older build does not start. First, so two
    /// builds compare unequal without walking their rows.
    int generation = 0;
    QVariant announcement; // map (message_id, title, content, concat_text) or null
    QList<GroupState> groups;
    bool isReloading = false;
    bool reloadFailed = false;
    qint64 unreadMessages = 0;
    /// The node the local data selects (0: none); rows compare with it for their chosen mark.
    qint64 selectedNodeId = 0;
    /// Raised each time the pull indicator must close: the one event the view takes from the
    /// state, since a pull's end is no value of the data shown.
    int refreshEnds = 0;
    /// The session the page shows; a build records the one it was built from.
    SessionData session;
    bool operator==(const NodeState &) const = default;

    /// A connect or disconnect is under way: presses wait, the app bar says so.
    bool isSwitchingProxy() const { return session.switching; }

    int nodeCount() const;
    /// The row of a node, or nullptr.
    const ItemState *findItem(qint64 nodeId) const;
};

#pragma once

#include <QVariantMap>

/// One node row of the node list: the node record, its group and its place on the page.
struct ItemState {
    QVariantMap item;    // the node record; replaced by itemUpdate
    qint64 nodeId = 0;   // item["node_id"], kept so row reducers compare without a map lookup
    qint64 groupId = 0;
    bool isCollecting = false; // a favourite request runs
    int sequence = 0;          // position over all nodes of the page, from 0
    bool operator==(const ItemState &) const = default;
};

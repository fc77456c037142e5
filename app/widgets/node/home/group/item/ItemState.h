#pragma once

#include <QVariantMap>

/// One node row of the node list: the node record, its group and its place on the page.
/// The record is the published one, shared and never written here: what the page learns about a
/// node (its latency) sits beside it, so a build copies no record and compares rows cheaply.
struct ItemState {
    qint64 nodeId = 0;   // item["node_id"], kept so row reducers compare without a map lookup
    qint64 groupId = 0;
    bool isCollecting = false; // a favourite request runs
    int sequence = 0;          // position over all nodes of the page, from 0
    QVariant delay;            // the last latency figure in ms (Network's failure value when
                               // unreachable), null when never measured; set by itemDelay
    QVariantMap item;          // the node record; replaced by itemUpdate
    bool operator==(const ItemState &) const = default;
};

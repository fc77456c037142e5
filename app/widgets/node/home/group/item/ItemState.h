#pragma once

#include "session/NodeIndex.h"

#include <QString>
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
    QString address;           // item["server_ip"] and item["server_port"], read once per
    int port = 0;              // record: a rebuild looks up the latency without the record
    bool operator==(const ItemState &) const = default;

    /// Takes a node record, with its address and port from its keys.
    void setRecord(QVariantMap record, const NodeKey &keys) {
        address = keys.address;
        port = keys.port;
        item = std::move(record);
    }
    void setRecord(QVariantMap record) {
        const NodeKey keys = NodeKey::of(record);
        setRecord(std::move(record), keys);
    }
};

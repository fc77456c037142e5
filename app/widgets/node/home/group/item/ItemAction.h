#pragma once

#include "framework/Action.h"

#include <QVariantMap>

enum class ItemAction { pressItem, pressCollectButton, itemUpdate, itemDelay, netCollectingItem };

/// Payload of itemUpdate: the node whose row changes and its new record.
struct ItemUpdate {
    qint64 nodeId = 0;
    QVariantMap item;
};

/// Payload of itemDelay: the node and its latency figure in ms.
struct ItemDelay {
    qint64 nodeId = 0;
    int delay = 0;
};

/// Payload of netCollectingItem: the node and whether its favourite request runs.
struct ItemCollecting {
    qint64 nodeId = 0;
    bool on = false;
};

/// Action creators of the node rows.
struct ItemActionCreator {
    static Action pressItem(QVariantMap node) { return Action(ItemAction::pressItem, std::move(node)); }
    static Action pressCollectButton(QVariantMap node) {
        return Action(ItemAction::pressCollectButton, std::move(node));
    }
    static Action itemUpdate(qint64 nodeId, QVariantMap node) {
        return Action(ItemAction::itemUpdate, ItemUpdate{nodeId, std::move(node)});
    }
    static Action itemDelay(qint64 nodeId, int delay) {
        return Action(ItemAction::itemDelay, ItemDelay{nodeId, delay});
    }
    static Action netCollectingItem(qint64 nodeId, bool on) {
        return Action(ItemAction::netCollectingItem, ItemCollecting{nodeId, on});
    }
};

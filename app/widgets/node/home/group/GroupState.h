#pragma once

#include "item/ItemState.h"

#include <QList>
#include <QVariantMap>

/// One node group of the node list with its rows.
struct GroupState {
    QVariantMap group; // group_id, name, description
    QList<ItemState> items;
    bool isFirst = false;
    bool isLast = false;
    bool operator==(const GroupState &) const = default;
};

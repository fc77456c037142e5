/*
 * Applies row actions to a single row. Each handler returns the row unchanged unless the payload's
 * node id is its own and the value differs, so other rows and unchanged rows compare equal after
 * every action.
 */
#include "ItemReducer.h"

#include "ItemAction.h"
#include "common/Tools.h"

namespace {

ItemState _onItemUpdate(const ItemState &s, const ItemUpdate &p) {
    if (s.nodeId != p.nodeId)
        return s;
    ItemState next = s;
    // setRecord also rereads the address and port from the new record.
    next.setRecord(p.item);
    return next;
}

ItemState _onItemDelay(const ItemState &s, const ItemDelay &p) {
    if (s.nodeId != p.nodeId || s.delay == QVariant(p.delay))
        return s;
    ItemState next = s;
    next.delay = p.delay;
    return next;
}

ItemState _onNetCollectingItem(const ItemState &s, const ItemCollecting &p) {
    if (s.nodeId != p.nodeId || s.isCollecting == p.on)
        return s;
    ItemState next = s;
    next.isCollecting = p.on;
    return next;
}

} // namespace

Reducer<ItemState> buildItemReducer() {
    return Reducer<ItemState>()
        .on(ItemAction::itemUpdate, &_onItemUpdate)
        .on(ItemAction::itemDelay, &_onItemDelay)
        .on(ItemAction::netCollectingItem, &_onNetCollectingItem);
}

/*
 * Builds the node page's group list adapter. The state's groups become list rows of the single
 * kind "group", and each group's reducer passes the three row actions to every item through the
 * item reducer. A group whose items no action changed is returned as it was, so unchanged groups
 * keep their shared data.
 */
#include "GroupReducer.h"

#include "../NodeState.h"
#include "item/ItemAction.h"
#include "item/ItemReducer.h"

namespace {

// Runs the row reducer over the group's items; the list is copied only when a row changed.
GroupState reduceItems(const GroupState &g, const Action &a) {
    // Built once and shared by every group and every call.
    static const Reducer<ItemState> itemReducer = buildItemReducer();
    QList<ItemState> items = g.items; // shared until written
    bool changed = false;
    for (qsizetype i = 0; i < g.items.size(); ++i) {
        const ItemState &row = g.items.at(i);
        ItemState next = itemReducer(row, a);
        // Compared with ItemState's equality. A row the action leaves equal is never written, so
        // items stays shared with g.items when nothing differs.
        if (!(next == row)) {
            items[i] = std::move(next);
            changed = true;
        }
    }
    if (!changed)
        return g;
    GroupState next = g;
    next.items = std::move(items);
    return next;
}

} // namespace

ListAdapter<NodeState, GroupState> buildGroupListAdapter() {
    Reducer<GroupState> group;
    group.onAction(ItemAction::itemUpdate, &reduceItems)
        .onAction(ItemAction::itemDelay, &reduceItems)
        .onAction(ItemAction::netCollectingItem, &reduceItems);
    return ListAdapter<NodeState, GroupState>{
        .get = [](const NodeState &s) { return std::vector<GroupState>(s.groups.begin(), s.groups.end()); },
        .set =
            [](const NodeState &s, std::vector<GroupState> rows) {
                NodeState next = s;
                next.groups = QList<GroupState>(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
                return next;
            },
        .kindOf = [](const GroupState &) { return QStringLiteral("group"); },
        .rowReducers = {{QStringLiteral("group"), group}},
    };
}

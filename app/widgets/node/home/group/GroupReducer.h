#pragma once

#include "GroupState.h"
#include "framework/Page.h"

struct NodeState;

/// The group list adapter of the node page: one row of kind "group" per node group; each group
/// hands the row actions to its items (the item list adapter), which compare node ids.
ListAdapter<NodeState, GroupState> buildGroupListAdapter();

#pragma once

#include "framework/Action.h"

#include <QVariantMap>

/// Actions of a group's header and of the row under the last group. tapGroupInfo carries the
/// group map (group_id, name, description) so one page can serve every group.
enum class GroupAction { tapGroupInfo, pressNeedMoreNode, pressKnowMore };

struct GroupActionCreator {
    static Action tapGroupInfo(QVariantMap group) { return Action(GroupAction::tapGroupInfo, std::move(group)); }
    static Action pressNeedMoreNode() { return Action(GroupAction::pressNeedMoreNode); }
    static Action pressKnowMore() { return Action(GroupAction::pressKnowMore); }
};

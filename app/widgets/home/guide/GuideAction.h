#pragma once

#include "framework/Action.h"

enum class GuideAction {
    slideToPage,     // int: the page the pager moved to
    pressExperience, // no payload: "立即体验"
};

/// Action creators of the guide.
struct GuideActionCreator {
    static Action slideToPage(int index) { return Action(GuideAction::slideToPage, index); }
    static Action pressExperience() { return Action(GuideAction::pressExperience); }
};

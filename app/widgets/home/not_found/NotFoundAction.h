#pragma once

#include "framework/Action.h"

enum class NotFoundAction {
    pressBack, // no payload: back to the home scaffold
};

struct NotFoundActionCreator {
    static Action pressBack() { return Action(NotFoundAction::pressBack); }
};

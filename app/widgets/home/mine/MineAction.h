#pragma once

#include "framework/Action.h"

enum class MineAction {
    toggleTheme, // no payload: light ↔ dark
};

struct MineActionCreator {
    static Action toggleTheme() { return Action(MineAction::toggleTheme); }
};

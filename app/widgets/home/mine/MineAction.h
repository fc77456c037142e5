#pragma once

#include "framework/Action.h"

#include <QString>

enum class MineAction {
    toggleTheme, // no payload: light ↔ dark
    openMenu,    // QString: the route of a menu row
};

struct MineActionCreator {
    static Action toggleTheme() { return Action(MineAction::toggleTheme); }
    static Action openMenu(QString route) { return Action(MineAction::openMenu, std::move(route)); }
};

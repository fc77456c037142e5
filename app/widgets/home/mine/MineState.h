#pragma once

#include "session/Session.h"

/// Tab 1 of the scaffold until the user home lands: it shows the session's account.
struct MineState {
    SessionData session;
    bool operator==(const MineState &) const = default;
};

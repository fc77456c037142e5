#pragma once

#include "session/Session.h"

/// The invite page shows the session's user record (the invite code) and the service's texts.
struct InviteState {
    SessionData session;
    bool operator==(const InviteState &) const = default;
};

#pragma once

#include "session/Session.h"

/// The user home: the session it shows (the user record, the service's switches and entries, the
/// unread count) and the count of ended pulls, which closes the refresh header.
struct UserState {
    SessionData session;
    int refreshEnds = 0;
    bool operator==(const UserState &) const = default;
};

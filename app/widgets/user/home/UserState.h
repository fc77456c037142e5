#pragma once

#include "session/Session.h"
#include "widgets/store/user_info/UserInfoState.h"

/// The user home: the session it shows (the user record, the service's switches and entries, the
/// unread count), the account card and the count of ended pulls, which closes the refresh header.
struct UserState {
    SessionData session;
    UserInfoState userInfo; // the account card (the store's), mounted as a component
    int refreshEnds = 0;
    bool operator==(const UserState &) const = default;
};

#include "UserReducer.h"

#include "UserAction.h"

namespace {
// The pull is taken at once; what it fetches arrives through the session.
UserState _onPullToRefresh(const UserState &s) {
    UserState n = s;
    ++n.refreshEnds;
    return n;
}
} // namespace

Reducer<UserState> buildUserReducer() {
    return Reducer<UserState>().followSession(&UserState::session).on(UserAction::pullToRefresh, &_onPullToRefresh);
}

/*
 * Rebuilds the whole client table on every session change from the user's subscription link,
 * invite code and the session's page links.
 */
#include "SubscribeReducer.h"

#include "SubscribePage.h"

namespace {

// The previous list is discarded and rebuilt, even when the three inputs are unchanged.
SubscribeState _onSessionChanged(const SubscribeState &s, const SessionData &session) {
    SubscribeState next = s;
    next.subscribeList =
        SubscribeList::build(session.userString(QStringLiteral("subscribe_link")),
                             session.userString(QStringLiteral("invite_code")), session.pageLinks);
    return next;
}

} // namespace

Reducer<SubscribeState> buildSubscribeReducer() {
    return Reducer<SubscribeState>().on(SessionAction::changed, &_onSessionChanged);
}

#pragma once

#include "session/Session.h"

#include <QUrl>

/// The invite page shows the session's user record (the invite code) and the service's texts.
struct InviteState {
    SessionData session;
    /// Where the file chooser starts when the poster is saved: a file name in the user's pictures
    /// folder (or home), fixed when the page opens.
    QUrl posterSuggestion;
    bool operator==(const InviteState &) const = default;
};

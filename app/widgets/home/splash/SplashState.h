#pragma once

#include "session/Session.h"

/// The splash page shows the session's theme and waits for its first global data answer.
struct SplashState {
    SessionData session;
    bool operator==(const SplashState &) const = default;
};

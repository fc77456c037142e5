#pragma once

#include "session/Session.h"

/// The guide's page shown (0 to 2). The pager and the indicator row live in the view.
struct GuideState {
    int currentPage = 0;
    SessionData session;
    bool operator==(const GuideState &) const = default;
};

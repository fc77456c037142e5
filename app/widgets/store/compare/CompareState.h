#pragma once

#include "session/Session.h"

/// The privilege comparison ("/product/compare"): the service's picture of every level and its
/// note, from the session's texts.
struct CompareState {
    SessionData session;
    bool operator==(const CompareState &) const = default;
};

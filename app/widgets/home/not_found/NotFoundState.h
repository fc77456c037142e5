#pragma once

/// The page of a path that is no route: nothing of its own to remember.
struct NotFoundState {
    bool operator==(const NotFoundState &) const = default;
};

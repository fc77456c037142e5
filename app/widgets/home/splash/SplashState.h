#pragma once

/// The splash page has nothing of its own to remember.
struct SplashState {
    bool operator==(const SplashState &) const = default;
};

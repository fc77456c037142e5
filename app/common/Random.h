#pragma once

/// Source of random integers; services take it injected so tests can fix the draws.
class Random {
public:
    virtual ~Random() = default;
    /// A uniformly random n with low <= n < high (low when high <= low).
    virtual int randInt(int low, int high);
};

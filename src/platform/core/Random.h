#pragma once
// Seedable random numbers that come out the same on every platform and standard library,
// so seeded races and tests reproduce exactly. The generator is xoshiro128**, seeded
// through SplitMix64.
#include <array>
#include <cstdint>

namespace rl {

// An independent stream, for code that must not disturb (or be disturbed by) the shared one.
class RandomStream {
public:
    explicit RandomStream(uint32_t seed = 0);

    void InitState(uint32_t seed);

    // Uniform in [minInclusive, maxExclusive); min when max <= min.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive], both ends reachable. Swapped ends are allowed.
    float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1], both ends reachable.
    float value();

    // The raw 32-bit draw the methods above are built on.
    uint32_t NextUInt();

    // The whole generator state: a recorded race starts its replay from where it began.
    using State = std::array<uint32_t, 4>;
    State state() const { return state_; }
    void setState(const State& state) { state_ = state; }

private:
    // Uniform in [0, bound) without modulo bias; bound > 0.
    uint32_t Below(uint32_t bound);

    std::array<uint32_t, 4> state_{};
};

// The engine-wide stream. Starts from seed 0 until InitState is called. Not thread-safe:
// use it from the game thread, or give other threads their own RandomStream.
class Random {
public:
    Random() = delete;

    static void InitState(uint32_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float value();
    static RandomStream::State SaveState();
    static void RestoreState(const RandomStream::State& state);

private:
    static RandomStream& Shared();
};

}  // namespace rl

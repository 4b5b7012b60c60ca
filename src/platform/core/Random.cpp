#include "platform/core/Random.h"

#include <algorithm>

namespace rl {
namespace {

constexpr double kMaxDraw = 4294967295.0;  // 2^32 - 1

uint32_t RotateLeft(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

RandomStream::RandomStream(uint32_t seed) { InitState(seed); }

void RandomStream::InitState(uint32_t seed) {
    // SplitMix64 spreads even neighbouring seeds over the whole state.
    uint64_t x = seed;
    const uint64_t a = SplitMix64(x);
    const uint64_t b = SplitMix64(x);
    state_ = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
              static_cast<uint32_t>(b >> 32)};
    // xoshiro never leaves the all-zero state.
    if (state_ == std::array<uint32_t, 4>{}) state_[0] = 1;
}

uint32_t RandomStream::NextUInt() {
    const uint32_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 11);
    return result;
}

uint32_t RandomStream::Below(uint32_t bound) {
    // Lemire's multiply-and-reject: the high half of draw * bound is uniform once the few
    // low halves that would over-represent some results are rejected.
    uint64_t product = uint64_t{NextUInt()} * bound;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < bound) {
        const uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = uint64_t{NextUInt()} * bound;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32);
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The span can exceed INT_MAX, so it is formed in 64 bits; it always fits 32 unsigned.
    const auto span = static_cast<uint32_t>(int64_t{maxExclusive} - minInclusive);
    return static_cast<int>(int64_t{minInclusive} + Below(span));
}

float RandomStream::Range(float minInclusive, float maxInclusive) {
    // Double keeps (max - min) finite for extreme ends; the clamp absorbs the final rounding.
    const double t = NextUInt() / kMaxDraw;
    const double lerped = minInclusive + (double{maxInclusive} - minInclusive) * t;
    const float lo = std::min(minInclusive, maxInclusive);
    const float hi = std::max(minInclusive, maxInclusive);
    return std::clamp(static_cast<float>(lerped), lo, hi);
}

float RandomStream::value() { return static_cast<float>(NextUInt() / kMaxDraw); }

RandomStream& Random::Shared() {
    static RandomStream stream;
    return stream;
}

void Random::InitState(uint32_t seed) { Shared().InitState(seed); }
int Random::Range(int minInclusive, int maxExclusive) {
    return Shared().Range(minInclusive, maxExclusive);
}
float Random::Range(float minInclusive, float maxInclusive) {
    return Shared().Range(minInclusive, maxInclusive);
}
float Random::value() { return Shared().value(); }
RandomStream::State Random::SaveState() { return Shared().state(); }
void Random::RestoreState(const RandomStream::State& state) { Shared().setState(state); }

}  // namespace rl

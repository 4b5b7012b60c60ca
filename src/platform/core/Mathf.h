#pragma once
// Small float helpers shared by physics, tuning and UI code.
#include <algorithm>
#include <cmath>
#include <limits>

namespace rl {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// The rev range every engine's gauge and tuning tables are expressed against.
inline constexpr float kIdleRpm = 1000.f;
inline constexpr float kCeilingRpm = 10000.f;

constexpr float Clamp(float value, float lo, float hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

constexpr int Clamp(int value, int lo, int hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// Where value sits between a and b, clamped to 0..1; a degenerate range gives 0.
constexpr float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

// Moves x toward target by at most d (d >= 0), landing exactly on target when within reach.
constexpr float StepToward(float x, float target, float d) {
    const float gap = target - x;
    if ((gap < 0.0f ? -gap : gap) <= d) return target;
    return gap >= 0.0f ? x + d : x - d;
}

// Share of the rev range above idle. Saved tuning and replays were produced with this exact
// sequence of single-precision steps; "simplifying" it changes the low bits and breaks them.
constexpr float RpmFraction(float rpm) {
    return ((rpm - 1000.0f) * 100.0f / 9000.0f) / 100.0f;
}

// Equal within a relative tolerance of one part in a million, with a floor of a few
// denormals so that exact zeros compare equal but tiny non-zero values do not.
inline bool Approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(b - a) < tolerance;
}

}  // namespace rl

#include "platform/core/Curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rl {
namespace {

bool EarlierThan(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

float Hermite(const Keyframe& k0, const Keyframe& k1, float x) {
    const float dt = k1.time - k0.time;
    if (dt == 0.0f) return k1.value;
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    const float s = (x - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float m0 = k0.outTangent * dt;
    const float m1 = k1.inTangent * dt;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * k0.value + (s3 - 2.0f * s2 + s) * m0 +
           (-2.0f * s3 + 3.0f * s2) * k1.value + (s3 - s2) * m1;
}

}  // namespace

Curve::Curve() = default;

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { SortKeys(); }

Curve Curve::Constant(float v) { return Curve({Keyframe{0.0f, v, 0.0f, 0.0f}}); }

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // A zero-length span has no slope; it becomes a step at t0.
    const float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    return Curve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

float Curve::Evaluate(float x) const {
    if (keys_.empty()) return 0.0f;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    // Written as !(x > ...) so a NaN input lands on the first key instead of off the end.
    if (!(x > first.time)) return first.value;
    if (x >= last.time) return last.value;

    // first.time < x < last.time, so the upper bound is an interior key with one before it.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), x,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    return Hermite(*(next - 1), *next, x);
}

void Curve::AddKey(Keyframe k) {
    const auto at = std::upper_bound(keys_.begin(), keys_.end(), k, EarlierThan);
    keys_.insert(at, k);
}

void Curve::SortKeys() {
    if (!std::is_sorted(keys_.begin(), keys_.end(), EarlierThan)) {
        std::stable_sort(keys_.begin(), keys_.end(), EarlierThan);
    }
}

}  // namespace rl

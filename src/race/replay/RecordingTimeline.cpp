/*
 * Maps between race time and the evenly spaced drawn states, one for every kStateEvery physics
 * steps. StateTime is the base of the other functions: it turns a state index into a step and the
 * step into seconds from the signal.
 */
#include "race/replay/RecordingTimeline.h"

#include <algorithm>
#include <cmath>

namespace rl {

float StateTime(const RaceRecording& r, size_t index) {
    return r.RaceTimeAtStep(uint32_t(index * RaceRecording::kStateEvery));
}

float EndTime(const RaceRecording& r) { return r.states.empty() ? 0.f : StateTime(r, r.states.size() - 1); }

DrawnState StateAt(const RaceRecording& r, float raceTime) {
    if (r.states.empty()) return {};
    const float since = raceTime - StateTime(r, 0);
    const float span = RaceRecording::kStepSeconds * float(RaceRecording::kStateEvery);
    if (since <= 0.f) return r.states.front();
    // If 2.25 spans have passed since the first state, index is 2 and f is 0.25, a quarter of the
    // way from state 2 to state 3.
    const size_t index = size_t(since / span);
    if (index + 1 >= r.states.size()) return r.states.back();
    const float f = since / span - float(index);
    const DrawnState& a = r.states[index];
    const DrawnState& b = r.states[index + 1];
    DrawnState s = a;
    // Across a respawn the bike jumps; it is not dragged between the two places.
    if (b.respawned) return f < 1.f ? a : b;
    auto mix = [f](float x, float y) { return x + (y - x) * f; };
    s.distance = mix(a.distance, b.distance);
    s.speed = mix(a.speed, b.speed);
    s.rpm = mix(a.rpm, b.rpm);
    s.wheelieAngle = mix(a.wheelieAngle, b.wheelieAngle);
    return s;
}

std::optional<float> TimeAtDistance(const RaceRecording& r, float distance) {
    // The division rounds down, so the first state searched can lie just before the signal; its
    // time is then raised to 0 below.
    const size_t first = std::min<size_t>(r.states.size(), r.signalStep / RaceRecording::kStateEvery);
    for (size_t i = first; i < r.states.size(); ++i) {
        if (r.states[i].distance < distance) continue;
        if (i == first) return std::max(0.f, StateTime(r, i));
        const float d0 = r.states[i - 1].distance, d1 = r.states[i].distance;
        // The previous state is still short of the distance, so the crossing lies between the two:
        // 99 m and 101 m with 100 m asked gives f = 0.5.
        const float f = d1 > d0 ? (distance - d0) / (d1 - d0) : 1.f;
        return StateTime(r, i - 1) + f * (StateTime(r, i) - StateTime(r, i - 1));
    }
    return std::nullopt;
}

}  // namespace rl

#pragma once
#include <cstdint>

namespace rl {

// The four abilities a bike's ability points raise. DashForce is the push at a gear change;
// it tunes the engine's clutch sensitivity.
enum class AbilityType : int32_t {
    EngineForce = 0,
    MaxSpeed = 1,
    OverflowDuration = 2,  // how long the engine may over-rev
    DashForce = 3,
};

}  // namespace rl

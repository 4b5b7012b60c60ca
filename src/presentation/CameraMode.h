#pragma once
// Which view the race is watched through.
#include <cstdint>

namespace rl {

enum class CameraMode : int32_t {
    Off = 0,
    back = 1,   // the chase camera behind the bike
    front = 2,  // chase camera off
};

}  // namespace rl

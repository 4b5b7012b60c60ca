#pragma once
// How a showroom camera behaves when the player lets go: back home, or where it was left.
#include <cstdint>

namespace rl {

enum class CameraRotateType : int32_t {
    LockDirection = 0,  // eases back to the home yaw, tilt and zoom
    FreeRotate = 1,     // stays where the last drag left it
};

}  // namespace rl

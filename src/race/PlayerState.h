#pragma once
// Where a rider is in its race; shared by the local player and the computer rider.
#include <cstdint>

namespace rl {

enum class PlayerState : int32_t { Initialize = 0, ReadyToPlay = 1, DebaError = 2, Done = 3 };

}  // namespace rl

#pragma once
// The two chat channels a player can be on: everybody's, or the player's own nation's.
#include <cstdint>

namespace rl {

enum class ChatChannel : int32_t {
    World = 0,
    Nation = 1,
};

}  // namespace rl

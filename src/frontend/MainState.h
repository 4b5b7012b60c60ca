#pragma once
// The front end's main states: which screen group is live.
#include <cstdint>

namespace rl {

enum class MainState : int32_t {
    none = 0,  // only between creation and start
    PlayState = 1,
    InRoomState = 2,
    GarageState = 3,
    RacerCustomState = 4,
    GamePlayState = 5,
};

}  // namespace rl

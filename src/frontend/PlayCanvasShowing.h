#pragma once
// The sub-screen the play menu shows.
#include <cstdint>

namespace rl {

enum class PlayCanvasShowing : int32_t {
    selectMode = 0,
    changeName = 1,
    playMission = 2,
    onlineRoom = 3,
    friendRoom = 4,
    GraphicSetting = 5,
    ladder = 6,  // LEAGUE and LEADERBOARD
};

}  // namespace rl

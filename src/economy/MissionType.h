#pragma once
// The two kinds of offline race.
#include <cstdint>

namespace rl {

enum class MissionType : int32_t {
    BattleRace = 0,        // against a computer rider
    RacePointRequest = 1,  // wheelie training: reach a number of wheelie points
};

}  // namespace rl

#pragma once
// Difficulty of the computer rider of a battle race. Missions store it; the rider itself
// reads only how long to wait before each up-shift from it.
#include <cstdint>
#include <string>

namespace rl {

enum class AI_Level : int32_t { Easy = 0, Medium = 1, Hard = 2, VeryHard = 3 };

// Shown in mission names and the challenge message; "" for a value outside the four levels.
inline std::string AiLevelLabel(AI_Level level) {
    switch (level) {
        case AI_Level::Easy: return "Easy";
        case AI_Level::Medium: return "Medium";
        case AI_Level::Hard: return "Hard";
        case AI_Level::VeryHard: return "Very hard";
    }
    return "";
}

}  // namespace rl

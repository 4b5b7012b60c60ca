#pragma once
// Reading a recording by time: where the recorded bike was drawn a number of seconds after
// its start signal, and when it first reached a distance.
#include <optional>

#include "race/replay/RaceRecording.h"

namespace rl {

// Seconds after the start signal of drawn state `index` (negative before the signal).
float StateTime(const RaceRecording& recording, size_t index);
// The last drawn state's time: where a replay ends.
float EndTime(const RaceRecording& recording);
// Before the first state: the first; past the last: the last; between two: blended (gear,
// falls and respawns from the earlier one).
DrawnState StateAt(const RaceRecording& recording, float raceTime);
// When the recorded bike first reached `distance` after the signal; none past where it ended.
std::optional<float> TimeAtDistance(const RaceRecording& recording, float distance);

}  // namespace rl

#pragma once
// Between a recording's header and the game: the header of the race being set up now (bike,
// tuning, looks, mission, distance, track, time of day), and the key of the best-run slot a
// race belongs to.
#include <string>

#include "race/replay/RaceRecording.h"

namespace rl {

// From the save system and the match information; fields it cannot find keep their defaults.
RecordingHeader HeaderOfCurrentRace(RecordedRaceKind kind);

// "bike3-battle2", "bike0-wheelie1", "online-402": one best run is kept per key. Empty for a
// header that names no mission.
std::string BestRunKey(const RecordingHeader& header);
// The same key for the race the match information describes now.
std::string BestRunKeyOfCurrentRace();

// The index of the match's mission in the chosen bike's list of its kind, or -1.
int CurrentMissionIndex();

}  // namespace rl

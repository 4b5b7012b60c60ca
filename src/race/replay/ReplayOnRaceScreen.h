#pragma once
// Puts the race screen up, as the race state shows it but without preparing a race on it,
// and plays the recording in its replay viewer (from the menu's REPLAYS list, or for
// `revline --replay`). The viewer's CLOSE returns to the play menu. False when the scene has
// no viewer.
#include <memory>

#include "race/replay/RaceRecording.h"

namespace rl {

bool ShowReplayOnRaceScreen(std::shared_ptr<const RaceRecording> recording);

}  // namespace rl

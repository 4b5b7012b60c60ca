#pragma once
// A recorded race run again through the real race components: the race scene set up as the
// recording's header says (bike, tuning, paint, rider, mission, track, time of day, the
// random generator), the recorded controls fed to the rider controller step by step, on the
// recorded frames. Behind `revline sim replay`.
#include <optional>
#include <string>

#include "race/RaceResult.h"
#include "race/replay/RaceRecording.h"

namespace rl {

class Scene;

// Loads the race scene into an empty scene as the recording was set up, with the scene's tape
// playing it back. False, with `error`, for a recording whose race cannot be set up here.
bool PrepareRecordedRace(Scene& scene, const RaceRecording& recording, std::string& error);

struct ResimulatedRace {
    bool ok = false;
    std::string error;
    bool finished = false;
    RaceResult result;
    std::optional<uint32_t> firstDifferentStep;  // of the drivetrain's state after a step
    uint32_t steps = 0;
};

// Loads the race scene into an empty scene with its replay viewer open on the recording.
bool OpenReplayScene(Scene& scene, RaceRecording recording);

// Runs in the current data folder (give it a scratch one: the race pays into its saves).
ResimulatedRace ResimulateRecording(const RaceRecording& recording);

}  // namespace rl

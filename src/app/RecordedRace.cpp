/*
 * Rebuilds a race from a recording's header and either runs it again or opens it in the replay
 * viewer. PrepareRecordedRace loads the scene, puts the recorded tuning and looks into the saves
 * and starts the tape; ResimulateRecording then ticks the scene through the recorded frames and
 * collects the result and the first differing step. The scene, saves, rider and game are reached
 * through their Instance pointers, so the scene must be loaded before any of them is used.
 */
#include "app/RecordedRace.h"

#include "app/LocalRace.h"
#include "economy/AbilityVarible.h"
#include "economy/ChosenBikeInformation.h"
#include "economy/RacerSkinInformation.h"
#include "economy/SaveLoadSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "race/GameController.h"
#include "race/PlayerController.h"
#include "frontend/CanvasManager.h"
#include "platform/core/Templates.h"
#include "race/replay/RaceTape.h"
#include "race/replay/ReplayOnRaceScreen.h"

namespace rl {
namespace {

// Game time per set-up tick; with the limit below, waiting for the rider ends after about 1800
// ticks.
constexpr float kSetUpFrame = 1.f / 60.f;
constexpr double kMaxSetUpSeconds = 30.0;

// The bike as it was tuned and painted, the rider as dressed; kept in the run's own saves.
void ApplyLooksAndTuning(const RecordingHeader& h) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // The bike index comes from the recording, so it is checked against the bikes these saves
    // hold. Out of range, nothing is applied and the race keeps the saves' own looks.
    if (!saves || h.bike < 0 || size_t(h.bike) >= saves->chosenBikeInformations().size()) return;
    ChosenBikeInformation& owned = saves->chosenBikeInformations()[size_t(h.bike)];
    *owned.getAbilityVarible() = AbilityVarible::FromStoredSteps(h.abilitySteps);
    owned.setSkinIndex(h.skinIndex);
    if (const auto& look = saves->racerSkinInformation())
        *look = RacerSkinInformation(h.riderLook[0], h.riderLook[1], h.riderLook[2], h.riderLook[3], h.riderLook[4]);
}

}  // namespace

bool PrepareRecordedRace(Scene& scene, const RaceRecording& recording, std::string& error) {
    const RecordingHeader& h = recording.header;
    // Refused before the scene is touched, so the caller's scene is still empty.
    if (h.kind == RecordedRaceKind::Online) {
        error = "an online race is recorded for its ghost and its replay; it cannot be raced again alone";
        return false;
    }
    LocalRaceSetup setup;
    setup.bike = h.bike;
    // Online is already excluded, so every kind but wheelie training is set up as a battle race.
    setup.missionType = h.kind == RecordedRaceKind::WheelieTraining ? MissionType::RacePointRequest : MissionType::BattleRace;
    setup.missionIndex = h.missionIndex;
    setup.trackIndex = h.trackIndex;
    setup.daytime = h.daytime;
    if (!PrepareLocalRace(scene, setup, error)) {
        error = "the recorded race cannot be set up: " + error;
        return false;
    }
    // Has to follow PrepareLocalRace: without a SaveLoadSystem instance it returns without doing
    // anything.
    ApplyLooksAndTuning(h);
    RaceTape& tape = RaceTape::In(scene);
    tape.storeRuns = false;
    tape.Play(recording);
    return true;
}

bool OpenReplayScene(Scene& scene, RaceRecording recording) {
    if (!Templates::LoadScene(scene, "race")) return false;
    // A tick of zero length runs the loaded scene once without advancing its clock, before the
    // viewer is opened on it.
    scene.Tick(0.f);
    return ShowReplayOnRaceScreen(std::make_shared<const RaceRecording>(std::move(recording)));
}

ResimulatedRace ResimulateRecording(const RaceRecording& recording) {
    ResimulatedRace out;
    Scene scene;
    scene.setPresentationCulled(true);
    if (!PrepareRecordedRace(scene, recording, out.error)) return out;
    // Up to the frame the rider is made in; the recorded frames start with the next one.
    while (!PlayerController::Instance && scene.time().time < kMaxSetUpSeconds) scene.Tick(kSetUpFrame);
    // The loop also ends at the time limit, so the rider is checked again.
    if (!PlayerController::Instance) {
        out.error = "the race scene never made the rider";
        return out;
    }
    for (const RecordedFrame& frame : recording.frames) {
        // The physics step count is pinned per frame because the frame time alone would leave it
        // to the scene's accumulated time. A frame recorded with 2 steps runs 2 again, which keeps
        // the controls on their steps.
        scene.PinNextFixedSteps(int(frame.steps));
        scene.Tick(frame.deltaTime);
    }
    // Means the frames were run through, not that they matched; a difference is told by
    // firstDifferentStep.
    out.ok = true;
    const RaceTape* tape = RaceTape::Instance;
    out.firstDifferentStep = tape ? tape->firstDifferentStep() : std::nullopt;
    out.steps = tape ? tape->stepsRun() : 0;
    const PlayerController* player = PlayerController::Instance;
    // A rider who is not done after the last frame leaves finished false and the result at its
    // defaults.
    if (GameController* game = GameController::Instance; game && player && player->playerState == PlayerState::Done) {
        out.finished = true;
        out.result = game->missionRaceResult();
    }
    return out;
}

}  // namespace rl

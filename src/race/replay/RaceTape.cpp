/*
 * Keeps one race's recording and serves both ways of using it: noting what the live race does, or
 * feeding a stored race back. OnRaceSetUp prepares the recording and OnRiderStart zeroes the
 * counters; then each physics step takes TapsDue, BeginStep and StepControls in that order, and
 * OnFrame closes each frame. The step and frame counters advance alike in both modes, which is
 * what lines a playback up with its recording. A finished race leaves through Complete.
 */
#include "race/replay/RaceTape.h"

#include <algorithm>
#include <array>

#include "physics/XeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/PlayerController.h"
#include "race/TrackItemSetting.h"
#include "race/replay/GhostRider.h"
#include "race/replay/RecordingCodec.h"
#include "race/replay/RecordingSetUp.h"

namespace rl {

// A tape belonging to another scene is passed over, and a new one is made in this scene.
RaceTape& RaceTape::In(Scene& scene) {
    if (Instance && &Instance->scene() == &scene) return *Instance;
    return scene.CreateGameObject("Race Tape").AddComponent<RaceTape>();
}

void RaceTape::Play(RaceRecording recording) {
    rec_ = std::move(recording);
    playing_ = true;
    racing_ = false;
}

void RaceTape::OnRaceSetUp(RecordedRaceKind kind) {
    // A restart within the second after the finish line: the finished race is kept first.
    FinishNow();
    OnRaceCleared();
    if (playing_) {
        // The computer rider and everything else that draws at random do as they did.
        Random::RestoreState(rec_.header.randomState);
    } else {
        rec_ = RaceRecording{};
        rec_.header = HeaderOfCurrentRace(kind);
    }
}

RecordingLibrary& RaceTape::library() {
    if (!library_) library_.emplace();
    return *library_;
}

void RaceTape::OnRiderStart() {
    racing_ = true;
    finished_ = false;
    step_ = stepsInFrame_ = frame_ = stepsAfterFinish_ = 0;
    nextTap_ = 0;
    signalSeen_ = respawnedSinceState_ = false;
    newBest_ = false;
    firstDifferentStep_.reset();
    if (!playing_) SpawnGhost();
}

// A recording set by SetGhost wins over the best run. The best run is looked up by the header of
// the race being recorded, so OnRaceSetUp must have filled it first. If the ghost, the player or
// the start line is missing, the race simply goes on without a ghost.
void RaceTape::SpawnGhost() {
    std::shared_ptr<const RaceRecording> ghost = ghost_;
    if (!ghost && ghostOfBest_) {
        if (auto best = library().Best(BestRunKey(rec_.header))) ghost = std::make_shared<const RaceRecording>(std::move(*best));
    }
    const PlayerController* player = PlayerController::Instance;
    const GameController* game = GameController::Instance;
    const TrackItemSetting* track = game ? game->trackItemSetting : nullptr;
    if (!ghost || !player || !track || !track->VachXuatPhatTransform) return;
    const Transform& lane = player->spawnTransform ? *player->spawnTransform : player->transform();
    GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance;
    GhostRider::Spawn(scene(), screen ? screen->gameplaySpawnTransform() : nullptr, std::move(ghost), lane.position(),
                      lane.rotation(), track->VachXuatPhatTransform->position().z, true);
}

void RaceTape::OnRaceCleared() {
    racing_ = false;
    finished_ = false;
}

// A race already past its finish line is completed here even if its roll-out is short; an
// unfinished one is only stopped.
void RaceTape::OnRiderGone() {
    if (racing_ && finished_ && !playing_) Complete();
    racing_ = false;
}

// The values, their order and the gear last are all part of the check: change any of them and
// recordings stored earlier would differ from the first step on.
uint16_t RaceTape::CheckOf(const XeController& xe) const {
    const Vec3 p = xe.transform().position();
    const Quat q = xe.transform().rotation();
    const std::array<float, 14> values{p.x, p.y, p.z, q.x, q.y, q.z, q.w, xe.loadRPM, xe.unloadRPM, xe.currentSpeed,
                                       xe.OverFlowTimes, xe.dashTime, xe.RearTireFriction, xe.wheelieAngle};
    return FoldStepCheck(values, xe.CurrentGear);
}

// A tap made after step 6 began and before step 7 carries step 7, because step_ counts the steps
// begun; it is due here when step_ is 7 again. The span points into due_, so it holds only until
// the next call.
std::span<const RecordedGearTap> RaceTape::TapsDue() {
    due_.clear();
    if (!racing_ || !playing_) return {};
    while (nextTap_ < rec_.taps.size() && rec_.taps[nextTap_].step <= step_) due_.push_back(rec_.taps[nextTap_++]);
    return due_;
}

void RaceTape::BeginStep(const StepView& view) {
    if (!racing_ || !view.xe) return;
    // A step's outcome is visible only when the next one begins, so the check taken as step 1
    // starts is that of step 0 and goes to index 0.
    if (step_ > 0) {
        const uint16_t check = CheckOf(*view.xe);
        if (!playing_) {
            rec_.stepChecks.push_back(check);
        } else if (!firstDifferentStep_ && step_ - 1 < rec_.stepChecks.size() && rec_.stepChecks[step_ - 1] != check) {
            firstDifferentStep_ = step_ - 1;
        }
    }
    // The counter lets 50 steps after the finish through, one second at 0.02 s each; the next call
    // completes the race instead of beginning a step. The last step's check has been added just
    // above.
    if (finished_ && !playing_ && stepsAfterFinish_++ >= kStepsAfterFinish) {
        Complete();
        return;
    }
    if (view.signal && !signalSeen_) {
        signalSeen_ = true;
        if (!playing_) rec_.signalStep = step_;
    }
    // Taken before step_ is raised, so the states belong to steps 0, 5, 10 and so on.
    if (step_ % RaceRecording::kStateEvery == 0 && !playing_) NoteState(view);
    ++step_;
    ++stepsInFrame_;
}

void RaceTape::NoteState(const StepView& view) {
    const XeController& xe = *view.xe;
    DrawnState s;
    s.distance = view.distance;
    s.speed = xe.currentSpeed;
    s.rpm = xe.outputRPM;
    s.gear = xe.CurrentGear;
    s.wheelieAngle = xe.wheelieAngle;
    s.fallen = view.fallen;
    s.respawned = respawnedSinceState_;
    respawnedSinceState_ = false;
    rec_.states.push_back(s);
}

// Must follow BeginStep in the same step, since the index is taken from the count it has just
// raised. In playback the live controls are ignored while recorded ones remain.
RecordedControls RaceTape::StepControls(const RecordedControls& live) {
    if (!racing_ || step_ == 0) return live;
    const uint32_t index = step_ - 1;  // BeginStep has counted this step
    if (!playing_) {
        if (rec_.steps.size() < kMaxRecordedSteps) rec_.steps.push_back(live);
        return live;
    }
    // Past the recording's end the bike coasts with every control let go.
    if (index >= rec_.steps.size()) return RecordedControls{false, false, false, live.slider};
    return rec_.steps[index];
}

void RaceTape::OnGearTap(GearTapKind kind, bool clutch, bool throttle) {
    if (!racing_ || playing_) return;
    rec_.taps.push_back({step_, kind, clutch, throttle});
}

void RaceTape::OnFight() {
    if (!racing_ || playing_) return;
    rec_.fightFrame = frame_;
}

// Comes after the frame's steps. OnFight notes frame_ before it is raised here, and playback
// compares it before raising it too, so the press falls in the same frame.
void RaceTape::OnFrame(float deltaTime) {
    if (!racing_) return;
    if (playing_) {
        if (frame_ == rec_.fightFrame) {
            if (GameController* game = GameController::Instance) game->Fight();
        }
    } else {
        rec_.frames.push_back({deltaTime, stepsInFrame_});
    }
    stepsInFrame_ = 0;
    ++frame_;
}

// Only the first result of a race counts. In playback the recorded result is left as it was.
void RaceTape::OnResult(const RaceResult& result) {
    if (!racing_ || finished_) return;
    finished_ = true;
    stepsAfterFinish_ = 0;
    if (playing_) return;
    rec_.result.finished = true;
    rec_.result.time = result.time;
    rec_.result.speed = result.speed;
    rec_.result.points = result.RacePoint;
    rec_.result.isWin = result.isWin;
    rec_.result.finishStep = step_;
    // Asked before Complete stores this race, so it is measured against the earlier runs.
    newBest_ = storeRuns && library().WouldBeNewBest(rec_);
}

// racing_ is cleared first, so handingOn() is already false when onRecorded runs and a FinishNow
// from there cannot complete the race twice.
void RaceTape::Complete() {
    racing_ = false;
    // The frame under way when the tape ends has run its steps already.
    const FrameTime& t = time();
    // OnFrame will skip this frame now that racing_ is false, so it is added here; otherwise its
    // steps would belong to no frame.
    if (stepsInFrame_ > 0)
        rec_.frames.push_back({std::min(t.unscaledDeltaTime, t.maximumDeltaTime) * t.timeScale, stepsInFrame_});
    stepsInFrame_ = 0;
    if (storeRuns) {
        std::string error;
        lastStored_ = library().Store(rec_, error);
        if (!lastStored_) Log::Error("Recordings: the race could not be kept: " + error);
    }
    // Called whether or not the race was stored, or storing was wanted at all.
    if (onRecorded) onRecorded(rec_);
}

RL_REGISTER_COMPONENT(RaceTape)

}  // namespace rl

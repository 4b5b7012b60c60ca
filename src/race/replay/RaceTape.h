#pragma once
// The tape of the own rider's race. While recording it notes, as the rider controller tells
// it, the controls of every physics step, the gear taps between steps, the frames, the
// fight press and the bike as drawn every few steps; a race that finishes becomes a
// RaceRecording, handed on a second after the finish line (so nothing is written while the
// race runs). Playing back, it gives the rider controller the recorded controls and taps
// instead of the live ones, presses the fight button in the recorded frame, and compares the
// drivetrain after every step with the recorded one.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "race/RaceResult.h"
#include "race/replay/RaceRecording.h"
#include "race/replay/RecordingLibrary.h"

namespace rl {

class Scene;
class XeController;

class RaceTape : public Component, public SceneInstance<RaceTape> {
    RL_COMPONENT(RaceTape)
public:
    // Steps recorded after the finish line, so that a replay shows the bike roll through it.
    static constexpr uint32_t kStepsAfterFinish = 50;

    // The scene's tape, made when first needed.
    static RaceTape& In(Scene& scene);

    // From the next race on, play this recording back instead of recording.
    void Play(RaceRecording recording);
    bool playingBack() const { return playing_; }
    // Called with every race that finished (recording), a second after its finish line.
    std::function<void(const RaceRecording&)> onRecorded;
    // Finished races go into the recordings folder (off for a tape that only checks).
    bool storeRuns = true;
    RecordingLibrary& library();
    // The race just finished is faster than the best of its slot (known at the finish line).
    bool newBest() const { return newBest_; }
    const std::optional<RecordingLibrary::Stored>& lastStored() const { return lastStored_; }

    // A ghost in the races that follow: this very recording (nullptr: none)...
    void SetGhost(std::shared_ptr<const RaceRecording> recording) { ghost_ = std::move(recording); }
    // ...or the best run of whichever mission is raced, until turned off.
    void SetGhostOfBest(bool on) { ghostOfBest_ = on; }
    bool ghostOfBest() const { return ghostOfBest_; }

    // --- told by the race -----------------------------------------------------------------
    // A new race is being set up (the riders are made next).
    void OnRaceSetUp(RecordedRaceKind kind);
    void OnRiderStart();
    struct StepView {
        const XeController* xe = nullptr;
        float distance = 0.f;
        bool signal = false;
        bool fallen = false;
    };
    // Playing back, the gear taps made before the next step (they came between two steps, so
    // they are applied before that step begins).
    std::span<const RecordedGearTap> TapsDue();
    // At the start of each physics step of the own rider, before it drives.
    void BeginStep(const StepView& view);
    // The controls this step drives with: the live ones noted, or the recorded ones.
    RecordedControls StepControls(const RecordedControls& live);
    void OnGearTap(GearTapKind kind, bool clutch, bool throttle);
    void OnFight();
    void OnFrame(float deltaTime);
    void OnRespawn() { respawnedSinceState_ = true; }
    void OnResult(const RaceResult& result);
    // The race is gone (cleared, restarted, left): an unfinished one is dropped.
    void OnRaceCleared();
    // The own rider is destroyed: a race it finished is handed on with what was recorded.
    void OnRiderGone();

    // --- what came of it ----------------------------------------------------------------
    const RaceRecording& recording() const { return rec_; }
    // Playing back: whether the drivetrain left the recording, and at which step first.
    std::optional<uint32_t> firstDifferentStep() const { return firstDifferentStep_; }
    uint32_t stepsRun() const { return step_; }
    // Finished, and still recording the roll past the line before handing the race on.
    bool handingOn() const { return racing_ && finished_ && !playing_; }
    // Hands a finished race on now instead of a second after its finish line.
    void FinishNow() {
        if (handingOn()) Complete();
    }
    bool recordedToEnd() const { return playing_ && step_ >= rec_.steps.size(); }

    template <class V>
    void Fields(V&) {}

private:
    uint16_t CheckOf(const XeController& xe) const;
    void NoteState(const StepView& view);
    void Complete();

    RaceRecording rec_;
    bool playing_ = false;
    bool racing_ = false;     // between the rider's start and the race's end
    bool finished_ = false;
    uint32_t step_ = 0;       // steps begun in this race
    uint32_t stepsInFrame_ = 0;
    uint32_t frame_ = 0;
    uint32_t stepsAfterFinish_ = 0;
    size_t nextTap_ = 0;
    bool signalSeen_ = false;
    bool respawnedSinceState_ = false;
    std::vector<RecordedGearTap> due_;
    std::optional<uint32_t> firstDifferentStep_;
    void SpawnGhost();
    std::shared_ptr<const RaceRecording> ghost_;
    bool ghostOfBest_ = false;
    std::optional<RecordingLibrary> library_;
    std::optional<RecordingLibrary::Stored> lastStored_;
    bool newBest_ = false;
};

}  // namespace rl

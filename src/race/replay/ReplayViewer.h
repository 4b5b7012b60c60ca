#pragma once
// Watching a recording: the recorded bike and rider on the recorded track and time of day,
// seen through the race's chase camera, with the recorded speed, RPM and gear. PAUSE, slow
// motion (x0.25), RESTART and a scrubber move through it; NEXT RUN shows the next recording
// of the replays folder; CLOSE goes back to the menu (or
// ends a `revline --replay` run). Drawn from the recorded states, so any moment is at hand.
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "race/replay/RaceRecording.h"
#include "race/replay/RecordingLibrary.h"

namespace rl {

class GameObject;
class GhostRider;
class Slider;
class Text;

class ReplayViewer : public Component, public SceneInstance<ReplayViewer> {
    RL_COMPONENT(ReplayViewer)
public:
    Text* SpeedText = nullptr;
    Text* RpmText = nullptr;
    Text* GearText = nullptr;
    Text* DetailText = nullptr;
    Text* TimeText = nullptr;
    GameObject* PauseButton = nullptr;
    Text* PauseLabel = nullptr;
    GameObject* SlowButton = nullptr;
    Text* SlowLabel = nullptr;
    GameObject* RestartButton = nullptr;
    GameObject* CloseButton = nullptr;
    GameObject* NextButton = nullptr;
    Slider* Scrubber = nullptr;

    static constexpr float kSlowMotion = 0.25f;

    // Clears the race screen and plays this recording from its start.
    void Open(std::shared_ptr<const RaceRecording> recording);
    // The next recording of the data folder's replays (newest first, then round again), so a
    // file dropped in there is watched too. Unreadable ones are skipped.
    void OpenNextInFolder();
    void Close();
    bool isOpen() const { return recording_ != nullptr; }
    const RaceRecording* recording() const { return recording_.get(); }
    // Closed after it was open: a `--replay` run ends there.
    bool wasClosed() const { return closed_; }

    void TogglePause();
    void ToggleSlowMotion();
    void Restart();
    // Seconds after the recording's start signal.
    void SeekTo(float raceTime);
    float raceTime() const { return time_; }
    bool paused() const { return paused_; }

    void Start() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("SpeedText", SpeedText);
        v("RpmText", RpmText);
        v("GearText", GearText);
        v("DetailText", DetailText);
        v("TimeText", TimeText);
        v("PauseButton", PauseButton);
        v("PauseLabel", PauseLabel);
        v("SlowButton", SlowButton);
        v("SlowLabel", SlowLabel);
        v("RestartButton", RestartButton);
        v("CloseButton", CloseButton);
        v("NextButton", NextButton);
        v("Scrubber", Scrubber);
    }

private:
    void SpawnTrackAndRider();
    void Refresh();

    std::shared_ptr<const RaceRecording> recording_;
    std::filesystem::path file_;  // the folder's file on show, or none
    std::optional<RecordingLibrary> library_;
    GhostRider* rider_ = nullptr;
    float time_ = 0.f;
    float startTime_ = 0.f, endTime_ = 0.f;
    bool paused_ = false, slow_ = false, closed_ = false;
    float scrubberShown_ = -1.f;  // the value this viewer last put on the scrubber
};

}  // namespace rl

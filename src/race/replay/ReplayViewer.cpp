/*
 * Plays a recording by moving one clock, time_, between startTime_ and endTime_ and drawing
 * whatever the recording holds for that moment. Open sets the clock, builds the track and the
 * rider, and draws once; Update then advances the clock each frame. Buttons, seeking and the
 * scrubber only change the clock or its flags, and Refresh brings the rider, the labels and the
 * scrubber into line with it. Nothing is simulated, so jumping backwards costs no more than
 * playing on.
 */
#include "race/replay/ReplayViewer.h"

#include <algorithm>

#include "economy/InMatchInformationSO.h"
#include "frontend/CanvasManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "presentation/GameplayCameraController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/TrackItemSetting.h"
#include "race/replay/GhostRider.h"
#include "race/replay/RecordingTimeline.h"

namespace rl {
namespace {

// Where the chase camera sits behind a bike, and the point on the bike it follows (as the
// player's bike carries them).
constexpr Vec3 kCameraAt{0.f, 1.9f, -4.6f};
constexpr Vec3 kFollowPoint{0.f, 0.75f, 0.6f};
// The replay starts a moment before the lights go out.
constexpr float kLeadIn = 1.f;

void SetText(Text* text, const std::string& value) {
    if (text) text->text = value;
}

const char* RaceKindName(RecordedRaceKind kind) {
    switch (kind) {
        case RecordedRaceKind::BattleRace: return "Battle race";
        case RecordedRaceKind::WheelieTraining: return "Wheelie training";
        case RecordedRaceKind::Online: return "Online race";
    }
    return "";
}

}  // namespace

void ReplayViewer::Start() {
    WireClick(PauseButton, [this] { TogglePause(); });
    WireClick(SlowButton, [this] { ToggleSlowMotion(); });
    WireClick(RestartButton, [this] { Restart(); });
    WireClick(CloseButton, [this] { Close(); });
    WireClick(NextButton, [this] { OpenNextInFolder(); });
}

void ReplayViewer::OpenNextInFolder() {
    // Made at the first press and then kept, so its record of reported files lasts and a damaged
    // file is not logged again on every round.
    if (!library_) library_.emplace();
    const std::vector<std::filesystem::path> files = library_->Files();
    const auto at = std::find(files.begin(), files.end(), file_);
    // Starts after the file on show, or at 0 when there is none or it has gone. With three files
    // and the last on show, from is 3 and the order tried is 0, 1, 2, so the current file comes
    // last. An empty list skips the loop, and with it the division by zero.
    const size_t from = at == files.end() ? 0 : size_t(at - files.begin()) + 1;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path& file = files[(from + i) % files.size()];
        if (auto recording = library_->Open(file)) {
            Open(std::make_shared<const RaceRecording>(std::move(*recording)));
            // Set after Open, which clears file_ because a recording handed in directly has no
            // place in the folder.
            file_ = file;
            return;
        }
    }
}

void ReplayViewer::Open(std::shared_ptr<const RaceRecording> recording) {
    if (!recording) return;
    recording_ = std::move(recording);
    file_.clear();
    closed_ = false;
    paused_ = slow_ = false;
    // A recording whose first state is at -3 s starts at -1 s; one that begins at -0.5 s starts
    // there, as nothing earlier was recorded.
    startTime_ = std::max(StateTime(*recording_, 0), -kLeadIn);
    endTime_ = EndTime(*recording_);
    time_ = startTime_;
    gameObject().SetActive(true);
    // Needs recording_ and time_ set above, since it places the rider at the current moment.
    SpawnTrackAndRider();
    const RecordingHeader& h = recording_->header;
    SetText(DetailText, std::string(RaceKindName(h.kind)) + " - " + FormatFixed(h.distanceMeters, 0) + "m - " +
                            FormatFixed(recording_->result.time, 2) + " s");
    Refresh();
}

void ReplayViewer::SpawnTrackAndRider() {
    GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance;
    if (!screen) return;
    for (GameObject* o : {screen->LocalPlayEndingPannel, screen->NetworkPlayEndingPannel, screen->FightButton,
                          screen->GetReadyButton, screen->RestartButton, screen->HomeButton, screen->ExitButton,
                          screen->InOutUI})
        if (o) o->SetActive(false);
    screen->Close_All_GamePlayMessenger();
    screen->isPlaying = false;
    // Clears what an earlier race or replay spawned before the new track is built.
    screen->DestroyAllGameplayObject();
    // The recorded race's own track, length and light.
    if (auto match = InMatchInformationSO::GetLocalFile()) {
        const RecordingHeader& h = recording_->header;
        match->trackIndex = h.trackIndex;
        match->distanceIndex = h.distanceIndex;
        match->SetDaytimeWithValue(h.daytime);
    }
    screen->SpawnTrack();
    const TrackItemSetting* track = scene().FindObjectOfType<TrackItemSetting>();
    if (!track || !track->MasterSpawnTransform || !track->VachXuatPhatTransform) return;
    const Transform& lane = *track->MasterSpawnTransform;
    rider_ = &GhostRider::Spawn(scene(), screen->gameplaySpawnTransform(), recording_, lane.position(), lane.rotation(),
                                track->VachXuatPhatTransform->position().z, false);
    rider_->followsPlayer = false;
    // The rider is placed before the camera is set up, because the camera offset below is worked
    // out from the rider's position.
    rider_->ShowAt(time_);
    // As a child of the rider, the pivot moves with it, and the camera needs no further updates
    // from this viewer.
    GameObject& pivot = scene().CreateGameObject("Camera Follow Pivot", &rider_->transform());
    pivot.transform().setLocalPosition(kFollowPoint);
    if (GameplayCameraController* cameras = GameplayCameraController::Instance) {
        cameras->KhoiTaoDauGame();
        cameras->SetCameraOffset(rider_->transform().position() + lane.rotation() * kCameraAt, &pivot.transform(), nullptr);
    }
}

void ReplayViewer::Close() {
    if (!recording_) return;
    // The recording and the rider pointer are dropped before the objects are destroyed, so Refresh
    // cannot reach a rider that is gone. A second Close returns at the check above.
    recording_.reset();
    rider_ = nullptr;
    closed_ = true;
    gameObject().SetActive(false);
    GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance;
    if (screen) screen->DestroyAllGameplayObject();
    CanvasManager* canvas = CanvasManager::Instance;
    if (canvas && canvas->PlayStatePannel && canvas->mainState != MainState::PlayState) canvas->SetMainState_To_Play();
}

void ReplayViewer::TogglePause() {
    // Update pauses by itself at the end, so without this rewind the next frame would only pause
    // again.
    if (paused_ && time_ >= endTime_) time_ = startTime_;  // PLAY at the end starts again
    paused_ = !paused_;
    Refresh();
}

void ReplayViewer::ToggleSlowMotion() {
    slow_ = !slow_;
    Refresh();
}

void ReplayViewer::Restart() {
    time_ = startTime_;
    paused_ = false;
    Refresh();
}

void ReplayViewer::SeekTo(float raceTime) {
    // Clamped to the replay's range; a paused replay stays paused at the new moment. Refresh also
    // moves the scrubber, so Update does not take the seek for a drag.
    time_ = std::clamp(raceTime, startTime_, endTime_);
    Refresh();
}

// A scrubber value other than the one last put there by Refresh counts as a drag. The negative
// starting value of scrubberShown_ turns this test off until Refresh has set the scrubber once.
// The drag is applied before the clock advances, so play continues from the new place.
void ReplayViewer::Update() {
    if (!recording_) return;
    // A drag on the scrubber moves the replay there.
    if (Scrubber && scrubberShown_ >= 0.f && Scrubber->value() != scrubberShown_)
        time_ = startTime_ + Scrubber->value() * (endTime_ - startTime_);
    if (!paused_) {
        // Unscaled time keeps the replay's speed independent of the game's time scale. In slow
        // motion a frame of 0.02 s moves the clock by 0.005 s.
        time_ += time().unscaledDeltaTime * (slow_ ? kSlowMotion : 1.f);
        if (time_ >= endTime_) {
            time_ = endTime_;
            paused_ = true;
        }
    }
    Refresh();
}

void ReplayViewer::Refresh() {
    if (!recording_) return;
    if (rider_) rider_->ShowAt(time_);
    const DrawnState s = StateAt(*recording_, time_);
    SetText(SpeedText, FormatF0(s.speed));
    SetText(RpmText, FormatF0(s.rpm));
    SetText(GearText, std::to_string(s.gear));
    // The sign is written apart from the absolute value, so half a second before the signal reads
    // "-0.50 s".
    SetText(TimeText, (time_ < 0.f ? "-" : "") + FormatFixed(std::abs(time_), 2) + " s" + (slow_ ? "  x0.25" : ""));
    // Both button labels name what the next press will do, not the current state: during slow
    // motion the button reads x1.
    SetText(PauseLabel, paused_ ? "<b>PLAY</b>" : "<b>PAUSE</b>");
    SetText(SlowLabel, slow_ ? "<b>x1</b>" : "<b>x0.25</b>");
    if (Scrubber) {
        const float span = endTime_ - startTime_;
        // A replay from -1 s to 9 s at 4 s puts the scrubber at 0.5. A recording with no length
        // has a span of 0 and stays at 0 instead of dividing by it.
        Scrubber->setValue(span > 0.f ? (time_ - startTime_) / span : 0.f);
        // Read back from the slider, so that Update compares against what the slider really holds,
        // even if it adjusted the number given.
        scrubberShown_ = Scrubber->value();
    }
}

RL_REGISTER_COMPONENT(ReplayViewer)

}  // namespace rl

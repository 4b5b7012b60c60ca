#include "race/replay/GhostRaceView.h"

#include <cmath>

#include "frontend/CanvasManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/replay/GhostRider.h"
#include "race/replay/RaceTape.h"
#include "race/replay/ReplayViewer.h"

namespace rl {
namespace {

void Show(GameObject* object, bool on) {
    if (object && object->activeSelf() != on) object->SetActive(on);
}

}  // namespace

std::string GhostRaceView::GapText_(float gap) {
    const bool ahead = gap < 0.f;
    // The minus sign, not a hyphen: the figures line up with the plus.
    const std::string sign = ahead ? "\u2212" : "+";
    return std::string(ahead ? "<color=#2EE66B>" : "<color=#FF5A4F>") + sign + FormatFixed(std::fabs(gap), 2) + " s</color>";
}

void GhostRaceView::Start() {
    WireClick(GhostButton, [this] { OnGhostButton(); });
    WireClick(ReplayButton, [this] { OnReplayButton(); });
}

void GhostRaceView::Update() {
    UpdateGap();
    UpdateResultExtras();
}

void GhostRaceView::OnDisable() {
    // Leaving the races (home) ends the ghost of the best; a restart, which shows the race
    // screen afresh, keeps it.
    const CanvasManager* canvas = CanvasManager::Instance;
    if (RaceTape::Instance && canvas && canvas->mainState != MainState::GamePlayState)
        RaceTape::Instance->SetGhostOfBest(false);
}

void GhostRaceView::UpdateGap() {
    const GhostRider* ghost = GhostRider::Instance;
    const bool racing = ghost && ghost->followsPlayer && ghost->gap() && GamePlayCanvasManager::Instance &&
                        GamePlayCanvasManager::Instance->isPlaying;
    Show(GapPannel, racing);
    if (racing && GapText) GapText->text = GapText_(*ghost->gap());
}

void GhostRaceView::UpdateResultExtras() {
    const GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance;
    const bool result = screen && screen->LocalPlayEndingPannel && screen->LocalPlayEndingPannel->activeInHierarchy();
    Show(ResultExtras, result);
    if (result) Show(NewBestLabel, RaceTape::Instance && RaceTape::Instance->newBest());
}

void GhostRaceView::OnGhostButton() {
    RaceTape& tape = RaceTape::In(scene());
    tape.FinishNow();  // the run just finished may be the new best
    tape.SetGhostOfBest(true);
    GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance;
    if (!screen) return;
    // The same mission again, unlike the round button, which draws a new one.
    screen->Close_All_GamePlayMessenger();
    if (CanvasManager* canvas = CanvasManager::Instance; canvas && canvas->GamePlayStatePannel) {
        canvas->SetMainState_To_GamePlay();
    } else {
        screen->RefreshMainState();
    }
}

void GhostRaceView::OnReplayButton() {
    RaceTape* tape = RaceTape::Instance;
    ReplayViewer* viewer = ReplayViewer::Instance;
    if (!tape || !viewer) return;
    tape->FinishNow();
    if (tape->recording().result.finished) viewer->Open(std::make_shared<const RaceRecording>(tape->recording()));
}

RL_REGISTER_COMPONENT(GhostRaceView)

}  // namespace rl

#include "race/RacePauseController.h"

#include "economy/GameSettingsStore.h"
#include "economy/InMatchInformationSO.h"
#include "frontend/UI_FXsound.h"
#include "platform/core/GameObject.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/json/FieldIO.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiImage.h"
#include "online/NetworkGameController.h"
#include "platform/ui/UiFocusNavigator.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"

namespace rl {
namespace {

const Vec4 kDim{0.f, 0.f, 0.f, 0.55f};
const Vec4 kPanel{0.06f, 0.07f, 0.1f, 0.94f};
const Vec4 kResume{0.1f, 0.6f, 0.3f, 1.f};
const Vec4 kRestart{0.85f, 0.45f, 0.05f, 1.f};
const Vec4 kHome{0.22f, 0.25f, 0.32f, 1.f};
const Vec4 kRound{0.12f, 0.13f, 0.17f, 0.92f};

bool IsOfflineRace() {
    auto match = InMatchInformationSO::GetLocalFile();
    return !match || match->networkType != NetworkType::NetworkRace;
}

bool Shown(const GameObject* object) { return object && object->activeInHierarchy(); }

}  // namespace

RacePauseController& RacePauseController::AttachTo(GamePlayCanvasManager& screen) {
    if (auto* existing = screen.gameObject().GetComponent<RacePauseController>()) return *existing;
    RacePauseController& pause = screen.gameObject().AddComponent<RacePauseController>();
    pause.Build();
    return pause;
}

void RacePauseController::Build() {
    GameObject& root = gameObject();
    // In the top right row beside DYNO and restart, clear of the speedometer; thumb sized.
    Button& button = MakeUiButton(root, "Pause Button", UiBox{Vec2(1.f, 1.f), Vec2(-222.f, -20.f), Vec2(78.f, 78.f)},
                                  "II", kRound, [this] { Pause(); });
    PauseButton = &button.gameObject();
    if (auto* image = PauseButton->GetComponent<UiImage>()) image->cornerRadius = 16.f;  // as its neighbours
    PauseButton->SetActive(false);

    GameObject& panel = MakeUiPanel(root, "Pause Pannel", UiBox{Vec2(0.5f), Vec2(0.f), Vec2(4000.f, 4000.f)}, kDim, 0.f);
    GameObject& card = MakeUiPanel(panel, "Card", UiBox{Vec2(0.5f), Vec2(0.f), Vec2(520.f, 430.f)}, kPanel, 28.f);
    Text& title = MakeUiLabel(card, "Title", UiBox{Vec2(0.5f, 1.f), Vec2(0.f, -24.f), Vec2(480.f, 64.f)}, "PAUSED", 44.f);
    title.fontStyle = FontStyle::Bold;
    // 78 units: 44 px on a phone held sideways (915x412 CSS px), as every control should be.
    const Vec2 size(380.f, 78.f);
    resumeButton_ = &MakeUiButton(card, "Resume Button", UiBox{Vec2(0.5f, 1.f), Vec2(0.f, -110.f), size}, "RESUME",
                                  kResume, [this] { Resume(); }).gameObject();
    MakeUiButton(card, "Restart Button", UiBox{Vec2(0.5f, 1.f), Vec2(0.f, -204.f), size}, "RESTART", kRestart,
                 [this] { OnRestartButton(); });
    MakeUiButton(card, "Home Button", UiBox{Vec2(0.5f, 1.f), Vec2(0.f, -298.f), size}, "HOME", kHome,
                 [this] { OnHomeButton(); });
    PausePannel = &panel;
    PausePannel->SetActive(false);
}

GamePlayCanvasManager* RacePauseController::screen() const { return gameObject().GetComponent<GamePlayCanvasManager>(); }

bool RacePauseController::CanPause() const {
    const GamePlayCanvasManager* gm = screen();
    const GameController* race = GameController::Instance;
    if (!gm || !race || !IsOfflineRace()) return false;
    if (!Shown(gm->InOutUI) || Shown(gm->LocalPlayEndingPannel)) return false;
    return race->gameControllerState == GameControllerState::WaitingLight ||
           race->gameControllerState == GameControllerState::Fight;
}

void RacePauseController::Pause() {
    if (isPaused || !CanPause()) return;
    isPaused = true;
    scene().setTimeScale(0.f);
    scene().System<GameSettingsStore>().SetEffectsMuted(true);
    if (PausePannel) PausePannel->SetActive(true);
    // Paused from the pad or the keys: the focus frame is on RESUME at once.
    const Input& input = scene().System<Input>();
    const bool fromKeys = input.pad().activeThisFrame() || input.GetKeyDown(KeyCode::Escape) || input.GetKeyDown(KeyCode::P);
    // The menus are the player's again from this frame on, not from the next: a navigator that
    // still took itself for suspended would drop the frame it was just asked to show.
    if (UiFocusNavigator* focus = UiFocusNavigator::Instance) {
        focus->suspended = false;
        focus->Focus(resumeButton_, fromKeys);
    }
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayCanvasButtonSound();
}

void RacePauseController::Resume() {
    if (!isPaused) return;
    isPaused = false;
    scene().setTimeScale(1.f);
    scene().System<GameSettingsStore>().SetEffectsMuted(false);
    if (PausePannel) PausePannel->SetActive(false);
    // And the pad's buttons are the rider's again at once: the next A shifts, it does not
    // press whatever the focus would fall on once RESUME has gone (the home button).
    if (UiFocusNavigator* focus = UiFocusNavigator::Instance) focus->suspended = IsRiding();
}

void RacePauseController::OnRestartButton() {
    Resume();
    if (GamePlayCanvasManager* gm = screen()) gm->OnRestartButton();
}

void RacePauseController::OnHomeButton() {
    Resume();
    if (GamePlayCanvasManager* gm = screen()) gm->OnHomeButton();
}

bool RacePauseController::IsRiding() const {
    const GamePlayCanvasManager* gm = screen();
    if (!gm || !Shown(gm->InOutUI) || Shown(gm->LocalPlayEndingPannel) || Shown(gm->NetworkPlayEndingPannel)) return false;
    auto racing = [](GameControllerState s) {
        return s == GameControllerState::WaitingLight || s == GameControllerState::Fight;
    };
    if (IsOfflineRace()) return GameController::Instance && racing(GameController::Instance->gameControllerState);
    return NetworkGameController::Instance && racing(NetworkGameController::Instance->gameControllerState);
}

void RacePauseController::Update() {
    const Input& input = scene().System<Input>();
    // While the bike is ridden the pad's buttons and the arrows are the rider's, not the menus'.
    UiFocusNavigator* focus = UiFocusNavigator::Instance;
    if (focus) focus->suspended = IsRiding() && !isPaused;
    // A pad's A on the line means FIGHT, not the home button in the corner.
    const GamePlayCanvasManager* gm = screen();
    const bool fightShown = gm && Shown(gm->FightButton);
    if (focus && fightShown && !fightWasShown_) focus->Focus(gm->FightButton);
    fightWasShown_ = fightShown;
    const bool toggle = input.GetKeyDown(KeyCode::Escape) || input.GetKeyDown(KeyCode::P) ||
                        input.pad().GetButtonDown(PadButton::Start);
    if (isPaused) {
        if (toggle) Resume();
        return;
    }
    const bool can = CanPause();
    if (PauseButton && PauseButton->activeSelf() != can) PauseButton->SetActive(can);
    if (can && (toggle || input.focusLost())) Pause();
}

void RacePauseController::OnDisable() {
    // Leaving the race screen never leaves the game frozen.
    Resume();
}

RL_REGISTER_COMPONENT(RacePauseController)

}  // namespace rl

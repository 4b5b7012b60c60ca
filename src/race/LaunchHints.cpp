/*
 * Coaches a rider through the start of an offline race, one hint at a time, with a button to skip
 * them. Each frame a win is noted, a change of rider clears the record of finished hints, the held
 * inputs and race state strike off more, and the first hint still due is shown. The pressed
 * controls come from the input manager, the phase from the race controller, and the gear and revs
 * from the rider's engine controller. Hints stop once a win or a skip is stored in the settings.
 */
#include "race/LaunchHints.h"

#include "economy/GameSettingsStore.h"
#include "economy/InMatchInformationSO.h"
#include "physics/XeController.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/InputManager.h"
#include "race/PlayerController.h"
#include "race/RacePauseController.h"

namespace rl {
namespace {

const Vec4 kHintColor{1.f, 0.52f, 0.f, 0.96f};
const Vec4 kSkipColor{0.12f, 0.13f, 0.17f, 0.92f};

bool Shown(const GameObject* object) { return object && object->activeInHierarchy(); }

// Where each hint stands: beside the control it is about (the race screen's layout).
struct HintPlace {
    // Used as both anchor and pivot, so the position is measured from that point of the parent to
    // the same point of the panel. For HoldGas, (1, 0) with (-160, 300) puts the panel's right
    // edge 160 units in from the right and its bottom edge 300 up.
    Vec2 anchor;
    Vec2 position;
};

HintPlace PlaceOf(LaunchHints::Hint hint) {
    switch (hint) {
        case LaunchHints::Hint::HoldClutch: return {Vec2(0.f, 0.f), Vec2(36.f, 216.f)};       // over CLUTCH
        case LaunchHints::Hint::HoldGas: return {Vec2(1.f, 0.f), Vec2(-160.f, 300.f)};        // beside GAS
        case LaunchHints::Hint::WatchLamps: return {Vec2(0.5f, 1.f), Vec2(0.f, -318.f)};      // under the lamps
        case LaunchHints::Hint::ReleaseAtGreen: return {Vec2(0.f, 0.f), Vec2(36.f, 216.f)};   // over CLUTCH
        case LaunchHints::Hint::GearAtRedLine: return {Vec2(0.f, 0.f), Vec2(230.f, 226.f)};   // over GEAR +
        default: return {Vec2(0.5f), Vec2(0.f)};
    }
}

}  // namespace

const char* LaunchHints::TextOf(Hint hint) {
    switch (hint) {
        case Hint::HoldClutch: return "Hold <b>CLUTCH</b>";
        case Hint::HoldGas: return "Hold <b>GAS</b> to rev";
        case Hint::WatchLamps: return "Watch the lamps...";
        case Hint::ReleaseAtGreen: return "Green! Let go of <b>CLUTCH</b>";
        case Hint::GearAtRedLine: return "<b>GEAR +</b> at the red line";
        default: return "";
    }
}

// Build runs only for a newly added component, so a second call for the same screen returns the
// first one instead of stacking another panel and button.
LaunchHints& LaunchHints::AttachTo(GamePlayCanvasManager& screen) {
    if (auto* existing = screen.gameObject().GetComponent<LaunchHints>()) return *existing;
    LaunchHints& hints = screen.gameObject().AddComponent<LaunchHints>();
    hints.Build();
    return hints;
}

void LaunchHints::Build() {
    // 36 units of text is about 20 px on a phone held sideways: read at a glance.
    GameObject& panel = MakeUiPanel(gameObject(), "Launch Hint", UiBox{Vec2(0.f), Vec2(0.f), Vec2(520.f, 80.f)}, kHintColor, 22.f);
    panel.GetComponent<Graphic>()->raycastTarget = false;  // the control under it stays usable
    Text& text = MakeUiLabel(panel, "Text", UiBox{Vec2(0.5f), Vec2(0.f), Vec2(500.f, 72.f)}, "", 34.f);
    text.wrap = false;
    HintPannel = &panel;
    HintText = &text;
    Button& skip = MakeUiButton(gameObject(), "Skip Hints Button", UiBox{Vec2(0.f, 1.f), Vec2(24.f, -190.f), Vec2(190.f, 78.f)},
                                "SKIP", kSkipColor, [this] { OnSkipButton(); });
    SkipButton = &skip.gameObject();
    panel.SetActive(false);
    SkipButton->SetActive(false);
}

bool LaunchHints::Wanted() const {
    const GameSettings& s = scene().System<GameSettingsStore>().settings();
    return s.launchHints && !s.hasWonARace;
}

// Changes one field in a copy of the settings and hands the whole copy back, so the other settings
// keep their values.
void LaunchHints::OnSkipButton() {
    GameSettings s = scene().System<GameSettingsStore>().settings();
    s.launchHints = false;
    scene().System<GameSettingsStore>().Change(s);
    Show(Hint::None);
}

// Picks the hint for this frame from the live state, or None. The order of the tests is the order
// of teaching: clutch, gas, lamps, then after green the clutch release before the gear change.
LaunchHints::Hint LaunchHints::Due() const {
    const auto* gm = gameObject().GetComponent<GamePlayCanvasManager>();
    const GameController* race = GameController::Instance;
    const PlayerController* player = PlayerController::Instance;
    const InputManager* input = InputManager::Instance;
    const XeController* xe = player ? player->Out_XeController() : nullptr;
    auto match = InMatchInformationSO::GetLocalFile();
    // No match information counts as an offline race.
    if (!gm || !race || !input || !xe || (match && match->networkType == NetworkType::NetworkRace)) return Hint::None;
    if (!Shown(gm->InOutUI) || Shown(gm->LocalPlayEndingPannel) || player->isFalldown) return Hint::None;
    if (RacePauseController::Instance && RacePauseController::Instance->isPaused) return Hint::None;
    // The automatic layout hides the clutch button, so its visibility tells whether clutch and
    // gear hints apply.
    const bool manual = Shown(input->conButton);
    auto open = [&](Hint h) { return !done_[size_t(h)]; };
    if (race->gameControllerState == GameControllerState::WaitingLight) {
        if (manual && open(Hint::HoldClutch) && !input->isConPress) return Hint::HoldClutch;
        if (open(Hint::HoldGas) && !input->isTangGa) return Hint::HoldGas;
        if (open(Hint::WatchLamps)) return Hint::WatchLamps;
        return Hint::None;
    }
    if (race->gameControllerState != GameControllerState::Fight) return Hint::None;
    if (manual && open(Hint::ReleaseAtGreen) && input->isConPress) return Hint::ReleaseAtGreen;
    // Follows the revs: the hint hides when they fall below the red line and returns above it,
    // until a gear change or the timer strikes it off.
    if (manual && open(Hint::GearAtRedLine) && xe->PhanTramRPM >= kRedLine) return Hint::GearAtRedLine;
    return Hint::None;
}

void LaunchHints::MarkDone() {
    const InputManager* input = InputManager::Instance;
    const GameController* race = GameController::Instance;
    const PlayerController* player = PlayerController::Instance;
    const XeController* xe = player ? player->Out_XeController() : nullptr;
    if (!input || !race || !xe) return;
    // Done as soon as the player does it (or it no longer applies).
    if (input->isConPress) done_[size_t(Hint::HoldClutch)] = true;
    if (input->isTangGa) done_[size_t(Hint::HoldGas)] = true;
    if (race->gameControllerState == GameControllerState::Fight) {
        done_[size_t(Hint::HoldClutch)] = done_[size_t(Hint::HoldGas)] = done_[size_t(Hint::WatchLamps)] = true;
        // A clutch already up at green finishes this hint at once, so pulling it again later in
        // the race does not bring it up.
        if (!input->isConPress) done_[size_t(Hint::ReleaseAtGreen)] = true;
    }
    // The gear the race started in is the one on the line when the lamps go green.
    if (race->gameControllerState != GameControllerState::Fight) startGear_ = xe->CurrentGear;
    // Before Fight the line above has just made the two gears equal, so only a change after green
    // counts. Starting in 1 and shifting to 2 finishes the hint.
    if (xe->CurrentGear != startGear_) done_[size_t(Hint::GearAtRedLine)] = true;
}

void LaunchHints::NoteWin() {
    const auto* gm = gameObject().GetComponent<GamePlayCanvasManager>();
    const GameController* race = GameController::Instance;
    // The result is read only while the ending panel is showing.
    if (!gm || !race || !Shown(gm->LocalPlayEndingPannel) || !race->missionRaceResult().isWin) return;
    GameSettingsStore& store = scene().System<GameSettingsStore>();
    if (store.settings().hasWonARace) return;
    GameSettings s = store.settings();
    s.hasWonARace = true;
    store.Change(s);
}

void LaunchHints::Show(Hint hint) {
    // The time restarts whenever the hint changes, None included, so one hidden by a pause gets
    // its full time again.
    if (hint != shown) shownFor_ = 0.f;
    shown = hint;
    if (HintPannel) HintPannel->SetActive(hint != Hint::None);
    if (SkipButton) SkipButton->SetActive(hint != Hint::None);
    if (hint == Hint::None || !HintPannel) return;
    if (HintText) HintText->text = TextOf(hint);
    if (auto* rt = HintPannel->GetComponent<RectTransform>()) {
        const HintPlace place = PlaceOf(hint);
        rt->anchorMin = rt->anchorMax = rt->pivot = place.anchor;
        rt->anchoredPosition = place.position;
    }
}

void LaunchHints::Update() {
    // Comes before the Wanted check, so a win is stored even with hints switched off.
    NoteWin();
    const PlayerController* player = PlayerController::Instance;
    if (player != rider_) {
        rider_ = player;
        done_ = {};
    }
    if (!Wanted()) {
        if (shown != Hint::None) Show(Hint::None);
        return;
    }
    MarkDone();
    // Timed: one the player leaves alone gives way to the next.
    if (shown != Hint::None) {
        shownFor_ += time().deltaTime;
        // Marked before Due is asked, so the next hint takes over in the same frame. An ignored
        // HoldClutch gives way to HoldGas though the clutch is still up.
        if (shownFor_ >= kHintSeconds) done_[size_t(shown)] = true;
    }
    const Hint due = Due();
    if (due != shown) Show(due);
}

RL_REGISTER_COMPONENT(LaunchHints)

}  // namespace rl

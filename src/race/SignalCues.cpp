/*
 * Puts words on the race screen's colour signals. AttachTo adds the component once, labels the
 * green start lamps and builds a hidden plate. From then on Update decides from the player's
 * drivetrain, the input buttons and the race state whether the plate is lit, and keeps no state of
 * its own beyond the plate's active flag.
 */
#include "race/SignalCues.h"

#include "physics/XeController.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/InputManager.h"
#include "race/PlayerController.h"
#include "race/RacePauseController.h"

namespace rl {
namespace {

const Vec4 kShiftColor{0.85f, 0.1f, 0.08f, 1.f};
const Vec4 kMarkColor{0.02f, 0.05f, 0.03f, 1.f};

// Null counts as not shown, and so does an active object under a hidden parent.
bool Shown(const GameObject* object) { return object && object->activeInHierarchy(); }

}  // namespace

SignalCues& SignalCues::AttachTo(GamePlayCanvasManager& screen) {
    // A repeated call returns the first component, so the screen never gets a second plate from
    // here.
    if (auto* existing = screen.gameObject().GetComponent<SignalCues>()) return *existing;
    SignalCues& cues = screen.gameObject().AddComponent<SignalCues>();
    cues.MarkGreenLamps(screen);
    // Over the "GEAR" label under the gear number in the speedometer's panel.
    GameObject& plate = MakeUiPanel(screen.gameObject(), "Shift Plate",
                                    UiBox{Vec2(0.5f, 1.f), Vec2(-111.f, -104.f), Vec2(90.f, 34.f)}, kShiftColor, 10.f);
    Text& label = MakeUiLabel(plate, "Text", UiBox{Vec2(0.5f), Vec2(0.f), Vec2(90.f, 34.f)}, kShiftText, 20.f);
    label.fontStyle = FontStyle::Bold;
    label.wrap = false;
    plate.SetActive(false);
    cues.ShiftPlate = &plate;
    return cues;
}

void SignalCues::MarkGreenLamps(GamePlayCanvasManager& screen) {
    GameObject* lights = screen.GamePlay_FightLight;
    if (!lights) return;
    for (Transform* lamp : lights->transform().children()) {
        Transform* green = lamp->Find("Green");
        // The label's name doubles as the marker that a lamp is done; renaming it in one place
        // only would stack labels on a second pass.
        if (!green || green->Find("Go Mark")) continue;
        Text& go = MakeUiLabel(green->gameObject(), "Go Mark", UiBox{Vec2(0.5f), Vec2(0.f), Vec2(48.f, 48.f)}, kGoText, 20.f,
                               kMarkColor);
        go.fontStyle = FontStyle::Bold;
        go.wrap = false;
        go.shadowColor = Vec4(0.f);
    }
}

void SignalCues::Update() {
    const PlayerController* player = PlayerController::Instance;
    const XeController* xe = player ? player->Out_XeController() : nullptr;
    const InputManager* input = InputManager::Instance;
    const GameController* race = GameController::Instance;
    const auto* gm = gameObject().GetComponent<GamePlayCanvasManager>();
    // Manual bikes only (an automatic one shifts itself), while racing.
    const bool due = xe && input && race && gm && Shown(gm->InOutUI) && Shown(input->nextGearButton) &&
                     race->gameControllerState == GameControllerState::Fight && xe->PhanTramRPM >= kShiftAt &&
                     xe->CurrentGear < xe->engineOption.gearLength() &&
                     !(RacePauseController::Instance && RacePauseController::Instance->isPaused);
    // SetActive is called only on a change, not on every update.
    if (ShiftPlate && ShiftPlate->activeSelf() != due) ShiftPlate->SetActive(due);
}

RL_REGISTER_COMPONENT(SignalCues)

}  // namespace rl

// What the page reads of the running game for its window.revline object (web/shell/boot.js):
// the main state, the purse, whether a race's result panel is up, and where a control is.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/ui/UiScreenReader.h"
#include "app/UiScript.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "physics/XeController.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFocusNavigator.h"
#include "platform/ui/UiSystem.h"
#include "race/GameController.h"
#include "race/InputManager.h"
#include "race/GamePlayCanvasManager.h"
#include "race/PlayerController.h"

namespace rl {
bool FirstScreenUsable();
}

namespace {

bool Shown(const rl::GameObject* panel) { return panel && panel->activeInHierarchy(); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* rl_web_state() {
    const rl::CanvasManager* canvas = rl::CanvasManager::Instance;
    return canvas ? rl::MainStateName(canvas->mainState) : "";
}

// Doubles carry every coin count exactly (up to 2^53).
EMSCRIPTEN_KEEPALIVE double rl_web_coins() {
    rl::SaveLoadSystem* saves = rl::SaveLoadSystem::Instance;
    return saves ? double(saves->playerData().getMoney()) : -1.0;
}

EMSCRIPTEN_KEEPALIVE int rl_web_medals() {
    rl::SaveLoadSystem* saves = rl::SaveLoadSystem::Instance;
    return saves ? saves->playerData().getMedal() : -1;
}

EMSCRIPTEN_KEEPALIVE int rl_web_race_finished() {
    const rl::GamePlayCanvasManager* race = rl::GamePlayCanvasManager::Instance;
    return race && (Shown(race->LocalPlayEndingPannel) || Shown(race->NetworkPlayEndingPannel)) ? 1 : 0;
}

// The player's result of the race whose result panel is up, as the game's JSON; "" otherwise.
EMSCRIPTEN_KEEPALIVE const char* rl_web_race_result() {
    static std::string answer;
    const rl::GameController* game = rl::GameController::Instance;
    answer = game && rl_web_race_finished() ? game->missionRaceResult().ToJson() : std::string();
    return answer.c_str();
}

// The race controls held this frame, as the rider reads them: clutch 1, gas 2, brake 4.
EMSCRIPTEN_KEEPALIVE int rl_web_race_controls() {
    const rl::InputManager* input = rl::InputManager::Instance;
    if (!input) return 0;
    return (input->isConPress ? 1 : 0) | (input->isTangGa ? 2 : 0) | (input->isBrake ? 4 : 0);
}

// The player's gear in the race being ridden, or -1 outside one.
EMSCRIPTEN_KEEPALIVE int rl_web_race_gear() {
    const rl::PlayerController* player = rl::PlayerController::Instance;
    const rl::XeController* xe = player ? player->Out_XeController() : nullptr;
    return xe ? xe->CurrentGear : -1;
}

// The words on the control the pad's or the keys' focus frame is on, while it shows; "" otherwise.
EMSCRIPTEN_KEEPALIVE const char* rl_web_focused() {
    static std::string answer;
    answer.clear();
    const rl::UiFocusNavigator* focus = rl::UiFocusNavigator::Instance;
    if (!focus || !focus->focused || !focus->isShowing()) return answer.c_str();
    rl::UiSystem* ui = focus->gameObject().scene().FindSystem<rl::UiSystem>();
    if (!ui) return answer.c_str();
    const rl::UiScreenReader reader(*ui);
    for (const rl::VisibleControl& c : reader.controls())
        if (c.object == focus->focused) answer = c.label;
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE int rl_web_interactive() { return rl::FirstScreenUsable() ? 1 : 0; }

// "left bottom right top" in drawable pixels from the bottom left, or "" when no control a
// finger could use shows that text.
EMSCRIPTEN_KEEPALIVE const char* rl_web_rect_of(const char* text) {
    static std::string answer;
    answer.clear();
    // The scene through whichever screen it has: the menus', or a race started on its own.
    const rl::Component* screen = rl::CanvasManager::Instance;
    if (!screen) screen = rl::GamePlayCanvasManager::Instance;
    rl::UiSystem* ui = screen ? screen->gameObject().scene().FindSystem<rl::UiSystem>() : nullptr;
    if (!ui || !text) return answer.c_str();
    const rl::UiScreenReader reader(*ui);
    const rl::VisibleControl* control = reader.FindControl(text);
    if (!control) return answer.c_str();
    rl::Vec4 box(control->center, control->center);
    if (const auto* rect = control->object->GetComponent<rl::RectTransform>()) box = rect->frame().screenBounds();
    char line[128];
    std::snprintf(line, sizeof line, "%.1f %.1f %.1f %.1f", box.x, box.y, box.z, box.w);
    answer = line;
    return answer.c_str();
}

}  // extern "C"

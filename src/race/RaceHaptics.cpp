/*
 * Compares the player's gear, over-rev and fall with what the last frame saw, and sends a pulse
 * when one of them changes. The remembered values belong to one rider and are taken afresh when
 * the rider changes.
 */
#include "race/RaceHaptics.h"

#include "physics/XeController.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Haptics.h"
#include "platform/json/FieldIO.h"
#include "race/GamePlayCanvasManager.h"
#include "race/InputManager.h"
#include "race/PlayerController.h"

namespace rl {
namespace {

// The over-rev is felt as it builds toward its worst, and again only after it has eased off.
constexpr float kOverRevOn = 0.9f;
constexpr float kOverRevOff = 0.5f;

}  // namespace

// Calling this again for the same screen returns the component already there, so pulses are not
// doubled.
RaceHaptics& RaceHaptics::AttachTo(GamePlayCanvasManager& screen) {
    if (auto* existing = screen.gameObject().GetComponent<RaceHaptics>()) return *existing;
    return screen.gameObject().AddComponent<RaceHaptics>();
}

void RaceHaptics::Update() {
    const PlayerController* player = PlayerController::Instance;
    const XeController* xe = player ? player->Out_XeController() : nullptr;
    if (!xe) {
        rider_ = nullptr;
        return;
    }
    // The first frame with a rider only takes note of its state, so its starting gear is not felt
    // as a shift.
    if (rider_ != player) {
        rider_ = player;
        gear_ = xe->CurrentGear;
        overRev_ = false;
        fallen_ = player->isFalldown;
        return;
    }
    const InputManager* input = InputManager::Instance;
    const bool pad = input && input->isPadInUse;
    Haptics& haptics = scene().System<Haptics>();
    if (xe->CurrentGear != gear_) {
        gear_ = xe->CurrentGear;
        haptics.Pulse(kGearStrength, kGearMs, pad);
    }
    if (!overRev_ && xe->PhanTramOverFlow >= kOverRevOn) {
        overRev_ = true;
        haptics.Pulse(kOverRevStrength, kOverRevMs, pad);
    } else if (overRev_ && xe->PhanTramOverFlow < kOverRevOff) {
        overRev_ = false;
    }
    // Only the moment of falling pulses, not each frame spent down.
    if (player->isFalldown && !fallen_) haptics.Pulse(kFallStrength, kFallMs, pad);
    fallen_ = player->isFalldown;
}

RL_REGISTER_COMPONENT(RaceHaptics)

}  // namespace rl

/*
 * Connects the ten arrows to one shared step and keeps model, labels and arrows in line with the
 * save system's record. RefreshUI is the entry point for showing the panel; Start only wires the
 * buttons and draws nothing.
 */
#include "frontend/RacerSkinCanvasController.h"

#include <functional>

#include "economy/SaveLoadSystem.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Text.h"
#include "platform/ui/Button.h"
#include "presentation/RacerSetting.h"

namespace rl {
void RacerSkinCanvasController::Start() {
    WireClick(NextHelmetButton, [this] { OnNextHelmet(); });
    WireClick(PreHelmetButton, [this] { OnPreHelmet(); });
    WireClick(NextHandButton, [this] { OnNextHand(); });
    WireClick(PreHandButton, [this] { OnPreHand(); });
    WireClick(NextShirtButton, [this] { OnNextShift(); });
    WireClick(PreShirtButton, [this] { OnPreShirt(); });
    WireClick(NextPantButton, [this] { OnNextPant(); });
    WireClick(PrePantButton, [this] { OnPrePant(); });
    WireClick(NextShoesButton, [this] { OnNextShoes(); });
    WireClick(PreShoesButton, [this] { OnPreShoes(); });
}

void RacerSkinCanvasController::RefreshUI() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    racerSkinInf = saves ? saves->racerSkinInformation() : nullptr;
    // With no record the panel is left exactly as it was.
    if (!racerSkinInf) return;
    if (racerSetting) racerSetting->setRacerSkin(*racerSkinInf);
    labels().Write(*racerSkinInf);
    ShowSlotEnds(*racerSkinInf, racerSetting, buttons());
}

void RacerSkinCanvasController::Change(RacerSkinSlot slot, int delta) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // Lets a press work even if RefreshUI has not yet supplied a record.
    if (!racerSkinInf && saves) racerSkinInf = saves->racerSkinInformation();
    // The step edits the shared record in place, so the save below passes on a record that already
    // holds the new index.
    if (!racerSkinInf || !StepSlot(*racerSkinInf, racerSetting, slot, delta)) return;
    if (saves) saves->SetRacerSkinInformation(racerSkinInf);
    // Prefers the record the save system holds after saving, and falls back to the local one
    // without a save system.
    const RacerSkinInformation& saved = saves && saves->racerSkinInformation() ? *saves->racerSkinInformation() : *racerSkinInf;
    if (racerSetting) racerSetting->setRacerSkin(saved);
    labels().Write(saved);
    ShowSlotEnds(saved, racerSetting, buttons());
}

RL_REGISTER_COMPONENT(RacerSkinCanvasController)

}  // namespace rl

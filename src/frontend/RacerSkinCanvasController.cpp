#include "frontend/RacerSkinCanvasController.h"

#include <functional>

#include "economy/SaveLoadSystem.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Text.h"
#include "platform/ui/Button.h"
#include "presentation/RacerSetting.h"

namespace rl {
namespace {

void Wire(GameObject* object, std::function<void()> action) {
    if (Button* button = object ? object->GetComponent<Button>() : nullptr) button->onClick.AddListener(std::move(action));
}

}  // namespace

void RacerSkinCanvasController::Start() {
    Wire(NextHelmetButton, [this] { OnNextHelmet(); });
    Wire(PreHelmetButton, [this] { OnPreHelmet(); });
    Wire(NextHandButton, [this] { OnNextHand(); });
    Wire(PreHandButton, [this] { OnPreHand(); });
    Wire(NextShirtButton, [this] { OnNextShift(); });
    Wire(PreShirtButton, [this] { OnPreShirt(); });
    Wire(NextPantButton, [this] { OnNextPant(); });
    Wire(PrePantButton, [this] { OnPrePant(); });
    Wire(NextShoesButton, [this] { OnNextShoes(); });
    Wire(PreShoesButton, [this] { OnPreShoes(); });
}

void RacerSkinCanvasController::RefreshUI() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    racerSkinInf = saves ? saves->racerSkinInformation() : nullptr;
    if (!racerSkinInf) return;
    if (racerSetting) racerSetting->setRacerSkin(*racerSkinInf);
    labels().Write(*racerSkinInf);
    ShowSlotEnds(*racerSkinInf, racerSetting, buttons());
}

void RacerSkinCanvasController::Change(RacerSkinSlot slot, int delta) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!racerSkinInf && saves) racerSkinInf = saves->racerSkinInformation();
    if (!racerSkinInf || !StepSlot(*racerSkinInf, racerSetting, slot, delta)) return;
    if (saves) saves->SetRacerSkinInformation(racerSkinInf);
    const RacerSkinInformation& saved = saves && saves->racerSkinInformation() ? *saves->racerSkinInformation() : *racerSkinInf;
    if (racerSetting) racerSetting->setRacerSkin(saved);
    labels().Write(saved);
    ShowSlotEnds(saved, racerSetting, buttons());
}

RL_REGISTER_COMPONENT(RacerSkinCanvasController)

}  // namespace rl

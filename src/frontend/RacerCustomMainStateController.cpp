/*
 * Opens the rider screen in two stages and then handles its arrow presses. Entering the state
 * hides the panel and starts a delay; when it ends, the camera is switched, the showroom is looked
 * up and a new rider is built and dressed from the save system's record. Each arrow handler ends
 * in one shared step that edits that record, saves it and then redraws model, labels and arrows.
 * The record is shared with the save system, so an accepted step changes it even before the save
 * call.
 */
#include "frontend/RacerCustomMainStateController.h"

#include <functional>

#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "frontend/UI_FXsound.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTree.h"
#include "presentation/RacerSetting.h"
#include "presentation/RotateCameraGroupController.h"

namespace rl {
void RacerCustomMainStateController::Start() {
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

void RacerCustomMainStateController::RefreshMainState() {
    if (RacerCustomPannel) RacerCustomPannel->SetActive(false);
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayTranssisionSlideSound(TranssisionSlideFXsoundDelayTime);
    // The panel stays hidden until the delayed call shows it, so no arrow on it can be pressed
    // during the transition.
    Invoke(OpenStateDelayTimes, [this] { OpenAfterDelay(); });
}

void RacerCustomMainStateController::OpenAfterDelay() {
    CanvasManager* canvas = CanvasManager::Instance;
    // Left before the delay ended: the screen that is live now owns the cameras.
    if (canvas && canvas->mainState != MainState::RacerCustomState) return;
    if (canvas) canvas->Set_StateCamera_To_RacerCustom();
    // Must come before OpenScreen, which needs the spawn point to place the rider. The camera
    // group controller found here is used on the next line.
    FindShowroom();
    if (rotateCameraGroupController) rotateCameraGroupController->SetToOriginalRotate();
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->TurnOnThemeMusic(ThemeMusicTurnOnDelayTime);
    OpenScreen();
}

// Fills in only what is still unset, so references assigned in the scene win and later openings
// reuse what the first one found.
void RacerCustomMainStateController::FindShowroom() {
    const CanvasManager* canvas = CanvasManager::Instance;
    GameObject* group = canvas ? canvas->RacerCustomState_CameraGroup : nullptr;
    if (!group) return;
    if (!rotateCameraGroupController) rotateCameraGroupController = group->GetComponentInChildren<RotateCameraGroupController>();
    if (!SpawnRacerSkinTransform)
        if (GameObject* spawn = FindDescendant(*group, kSpawnName)) SpawnRacerSkinTransform = &spawn->transform();
}

void RacerCustomMainStateController::OpenScreen() {
    if (RacerCustomPannel) RacerCustomPannel->SetActive(true);
    if (RacerSkinObject) scene().Destroy(*RacerSkinObject);
    RacerSkinObject = nullptr;
    // The setting points into the rider just destroyed, so it is cleared with it; if no new rider
    // can be made it stays null and the code below skips the model.
    racerSetting = nullptr;
    if (SpawnRacerSkinTransform) {
        RacerSkinObject = Templates::Instantiate(scene(), kRacerSkinShowTemplate, SpawnRacerSkinTransform->position(),
                                                 SpawnRacerSkinTransform->rotation(), SpawnRacerSkinTransform);
        if (RacerSkinObject) racerSetting = RacerSkinObject->GetComponentInChildren<RacerSetting>();
    } else {
        Log::Error("RacerCustomMainStateController: no place for the showroom rider (SpawnRacerSkinTransform)");
    }
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    racerSkinInf = saves ? saves->racerSkinInformation() : nullptr;
    // Without a record the rider stays as the template made it, and labels and arrows keep their
    // former look.
    if (!racerSkinInf) return;
    if (racerSetting) {
        racerSetting->setRacerSkin(*racerSkinInf);
        racerSetting->setRandomAnimator();
    }
    labels().Write(*racerSkinInf);
    ShowSlotEnds(*racerSkinInf, racerSetting, buttons());
}

void RacerCustomMainStateController::Change(RacerSkinSlot slot, int delta) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!racerSkinInf && saves) racerSkinInf = saves->racerSkinInformation();
    // A press at the end of a slot stops here: nothing is saved, redrawn or played.
    if (!racerSkinInf || !StepSlot(*racerSkinInf, racerSetting, slot, delta)) return;
    if (saves) saves->SetRacerSkinInformation(racerSkinInf);
    // Reads the record back after saving, so the screen shows what the save system now holds; the
    // local record serves when there is no save system.
    const RacerSkinInformation& saved = saves && saves->racerSkinInformation() ? *saves->racerSkinInformation() : *racerSkinInf;
    if (racerSetting) racerSetting->setRacerSkin(saved);
    labels().Write(saved);
    ShowSlotEnds(saved, racerSetting, buttons());
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayItemButtonSound();
}

RL_REGISTER_COMPONENT(RacerCustomMainStateController)

}  // namespace rl

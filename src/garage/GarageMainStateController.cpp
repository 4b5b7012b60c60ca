/*
 * Runs the garage screen: which bike is viewed, which sub-screen is open and what the showroom
 * model wears. Entering hides the sub-screens and waits OpenStateDelayTimes before OpenAfterDelay
 * shows the collection, the bike and the garage camera. Later switches go through Open, which
 * records the sub-screen and then refreshes it. The sub-screen controllers read xeViewIndex from
 * here and call back to change the bike or its paint, so the index must be set before they are
 * refreshed.
 */
#include "garage/GarageMainStateController.h"

#include <functional>

#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "frontend/UI_FXsound.h"
#include "garage/AbilityCanvasController.h"
#include "garage/ChangeSkinCanvasController.h"
#include "garage/GarageCanvasController.h"
#include "garage/ItemEquipmentCanvasController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "presentation/RotateCameraGroupController.h"
#include "presentation/XeSkinLoader.h"

namespace rl {
namespace {


// Looks on the canvas object itself before its children, so a controller may sit on either. A null
// canvas gives null.
template <class T>
T* ControllerOn(GameObject* canvas) {
    if (!canvas) return nullptr;
    if (T* t = canvas->GetComponent<T>()) return t;
    return canvas->GetComponentInChildren<T>(true);
}

}  // namespace

void GarageMainStateController::Start() {
    WireClick(ItemEquipmentButton, [this] { SetTo_ItemEquipment_Canvas(); });
    WireClick(AbilityButton, [this] { SetTo_AbilityInfo_Canvas(); });
    WireClick(ChangeSkinButton, [this] { SetTo_ChangeSkin_Canvas(); });
    for (GameObject* back : BackToMyGarageButtons) WireClick(back, [this] { SetTo_MyGarage_Canvas(); });
}

void GarageMainStateController::Update() {
    // The slider is polled each frame and no listener is needed, so a value set silently still
    // reaches the camera.
    if (rotateCameraGroupController && ZoomSlider) rotateCameraGroupController->SetZoomValue(ZoomSlider->value());
}

void GarageMainStateController::RefreshMainState() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // Without saves the garage opens on bike 0.
    RefreshMainState(saves ? saves->playerData().XeDangChon : 0);
}

void GarageMainStateController::RefreshMainState(int xeIndex) {
    xeViewIndex = xeIndex;
    HideAll();
    // Zoom starts at 0 on each entry. The slider's listeners are not told, but Update passes the
    // value on.
    if (ZoomSlider) ZoomSlider->SetValueWithoutNotify(0.f);
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayTranssisionSlideSound(TranssisionSlideFXsoundDelayTime);
    Invoke(OpenStateDelayTimes, [this] { OpenAfterDelay(); });
}

void GarageMainStateController::OpenAfterDelay() {
    CanvasManager* canvas = CanvasManager::Instance;
    // Left before the delay ended: the screen that is live now owns the cameras.
    if (canvas && canvas->mainState != MainState::GarageState) return;
    // Has to come before the camera reset below, which is skipped while
    // rotateCameraGroupController is null.
    FindShowroom();
    Open(GarageCanvasShowing::myGarage);
    ReloadXeSkin();
    if (rotateCameraGroupController) rotateCameraGroupController->SetToOriginalRotate();
    if (canvas) canvas->Set_StateCamera_To_Garage();
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->TurnOnThemeMusic(ThemeMusicTurnOnDelayTime);
}

void GarageMainStateController::FindShowroom() {
    const CanvasManager* canvas = CanvasManager::Instance;
    GameObject* group = canvas ? canvas->GarageState_CameraGroup : nullptr;
    if (!group) return;
    // References that are already set are kept and only unset ones are searched for, so calling
    // this again is harmless.
    if (!xeSkinLoader) xeSkinLoader = group->GetComponentInChildren<XeSkinLoader>(true);
    if (!rotateCameraGroupController) rotateCameraGroupController = group->GetComponentInChildren<RotateCameraGroupController>(true);
}

void GarageMainStateController::SetViewXeIndex(int index) {
    // The index goes first because ReloadXeSkin uses it both to find the record and to pick the
    // model.
    xeViewIndex = index;
    ReloadXeSkin();
}

void GarageMainStateController::ReloadXeSkin() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // Paint 0 is used when there are no saves or the index has no record.
    int skin = 0;
    if (saves && xeViewIndex >= 0 && xeViewIndex < int(saves->chosenBikeInformations().size()))
        skin = saves->chosenBikeInformations()[size_t(xeViewIndex)].skinIndex();
    LoadCustomSkin(skin);
}

// Changes only the model and saves nothing, so it serves for previews as well as for the recorded
// paint. The showroom is looked up on demand, because a call may come before OpenAfterDelay has
// found it.
void GarageMainStateController::LoadCustomSkin(int skinIndex) {
    if (!xeSkinLoader) FindShowroom();
    if (!xeSkinLoader) {
        Log::Error("GarageMainStateController: no skin loader for the showroom bike (xeSkinLoader)");
        return;
    }
    xeSkinLoader->LoadSkin(xeViewIndex, skinIndex);
}

void GarageMainStateController::HideAll() {
    for (GameObject* canvas : {MyGarageCanvas, ItemEquipmentCanvas, AbilityCanvas, ChangeSkinCanvas})
        if (canvas) canvas->SetActive(false);
}

void GarageMainStateController::Open(GarageCanvasShowing showing) {
    garageCanvasShowing = showing;
    RefreshShowingCanvas();
}

void GarageMainStateController::RefreshShowingCanvas() {
    // Everything is hidden first, so at most one sub-screen is active whichever was open before.
    HideAll();
    switch (garageCanvasShowing) {
        case GarageCanvasShowing::myGarage:
            if (MyGarageCanvas) MyGarageCanvas->SetActive(true);
            if (auto* c = ControllerOn<GarageCanvasController>(MyGarageCanvas)) c->RefreshUI();
            break;
        case GarageCanvasShowing::itemEquipment:
            if (ItemEquipmentCanvas) ItemEquipmentCanvas->SetActive(true);
            if (auto* c = ControllerOn<ItemEquipmentCanvasController>(ItemEquipmentCanvas)) c->RefreshUI();
            break;
        case GarageCanvasShowing::abilityInfo:
            if (AbilityCanvas) AbilityCanvas->SetActive(true);
            if (auto* c = ControllerOn<AbilityCanvasController>(AbilityCanvas)) c->RefreshUI();
            break;
        case GarageCanvasShowing::changeSkin:
            if (ChangeSkinCanvas) ChangeSkinCanvas->SetActive(true);
            if (auto* c = ControllerOn<ChangeSkinCanvasController>(ChangeSkinCanvas)) c->RefreshUI();
            break;
    }
    if (CanvasManager* canvas = CanvasManager::Instance)
        canvas->isCanChangeMainState = garageCanvasShowing == GarageCanvasShowing::myGarage;
}

RL_REGISTER_COMPONENT(GarageMainStateController)

}  // namespace rl

#pragma once
// The garage (GarageState): the viewed bike on the showroom turntable and four sub-screens,
// the bike collection, the item equipment, the abilities and the skin shop. Only the
// collection lets the bottom bar change the main state; the three others are left through
// their own back buttons.
//
// The skin loader and the showroom camera belong to the state's camera group; left unset
// they are taken from the main-state machine's garage camera group (its XeSkinLoader and
// RotateCameraGroupController).
#include <vector>

#include "frontend/MainStateEntry.h"
#include "garage/GarageCanvasShowing.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class GameObject;
class RotateCameraGroupController;
class Slider;
class XeSkinLoader;

class GarageMainStateController : public Component,
                                  public SceneInstance<GarageMainStateController>,
                                  public MainStateEntry {
    RL_COMPONENT(GarageMainStateController)
public:
    int xeViewIndex = 0;
    float TranssisionSlideFXsoundDelayTime = 0.f;
    float ThemeMusicTurnOnDelayTime = 0.f;
    float OpenStateDelayTimes = 0.f;
    XeSkinLoader* xeSkinLoader = nullptr;
    RotateCameraGroupController* rotateCameraGroupController = nullptr;
    Slider* ZoomSlider = nullptr;
    GameObject* MyGarageCanvas = nullptr;
    GameObject* ItemEquipmentCanvas = nullptr;
    GameObject* AbilityCanvas = nullptr;
    GameObject* ChangeSkinCanvas = nullptr;
    GarageCanvasShowing garageCanvasShowing = GarageCanvasShowing::myGarage;
    // The buttons that open the sub-screens, and the ones that go back to the collection;
    // wired at start.
    GameObject* ItemEquipmentButton = nullptr;
    GameObject* AbilityButton = nullptr;
    GameObject* ChangeSkinButton = nullptr;
    std::vector<GameObject*> BackToMyGarageButtons;

    void Start() override;
    void Update() override;

    // Entered with the profile's chosen bike.
    void RefreshMainState() override;
    void RefreshMainState(int xeIndex);
    void SetViewXeIndex(int index);
    void ReloadXeSkin();
    void LoadCustomSkin(int skinIndex);

    void SetTo_MyGarage_Canvas() { Open(GarageCanvasShowing::myGarage); }
    void SetTo_ItemEquipment_Canvas() { Open(GarageCanvasShowing::itemEquipment); }
    void SetTo_AbilityInfo_Canvas() { Open(GarageCanvasShowing::abilityInfo); }
    void SetTo_ChangeSkin_Canvas() { Open(GarageCanvasShowing::changeSkin); }

    template <class V>
    void Fields(V& v) {
        v("xeViewIndex", xeViewIndex);
        v("TranssisionSlideFXsoundDelayTime", TranssisionSlideFXsoundDelayTime);
        v("ThemeMusicTurnOnDelayTime", ThemeMusicTurnOnDelayTime);
        v("OpenStateDelayTimes", OpenStateDelayTimes);
        v("xeSkinLoader", xeSkinLoader);
        v("rotateCameraGroupController", rotateCameraGroupController);
        v("ZoomSlider", ZoomSlider);
        v("MyGarageCanvas", MyGarageCanvas);
        v("ItemEquipmentCanvas", ItemEquipmentCanvas);
        v("AbilityCanvas", AbilityCanvas);
        v("ChangeSkinCanvas", ChangeSkinCanvas);
        v("garageCanvasShowing", garageCanvasShowing);
        v("ItemEquipmentButton", ItemEquipmentButton);
        v("AbilityButton", AbilityButton);
        v("ChangeSkinButton", ChangeSkinButton);
        v("BackToMyGarageButtons", BackToMyGarageButtons);
    }

private:
    void OpenAfterDelay();
    void FindShowroom();
    void HideAll();
    void Open(GarageCanvasShowing showing);
    void RefreshShowingCanvas();
};

}  // namespace rl

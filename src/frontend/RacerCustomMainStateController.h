#pragma once
// Rider customisation (RacerCustomState): the player's rider stands in the showroom and five
// pairs of previous / next buttons change its helmet, gloves, shirt, pants and shoes. Every
// accepted press shows on the model and is saved at once; there is no confirm or cancel, and no
// wrap-around at either end of a slot.
//
// The showroom camera and the rider's spawn point belong to the state's camera group; left
// unset here they are taken from the main-state machine's rider camera group (its
// RotateCameraGroupController and a child named "Racer Skin Spawn").
#include <memory>

#include "economy/RacerSkinInformation.h"
#include "frontend/MainStateEntry.h"
#include "frontend/RacerSkinSlots.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class GameObject;
class RacerSetting;
class RotateCameraGroupController;
class Text;
class Transform;

class RacerCustomMainStateController : public Component,
                                       public SceneInstance<RacerCustomMainStateController>,
                                       public MainStateEntry {
    RL_COMPONENT(RacerCustomMainStateController)
public:
    static constexpr const char* kRacerSkinShowTemplate = "Game Play Object/Racer Skin Show";
    static constexpr const char* kSpawnName = "Racer Skin Spawn";

    float TranssisionSlideFXsoundDelayTime = 0.f;
    float ThemeMusicTurnOnDelayTime = 0.f;
    float OpenStateDelayTimes = 0.f;
    Transform* SpawnRacerSkinTransform = nullptr;
    GameObject* RacerSkinObject = nullptr;
    RacerSetting* racerSetting = nullptr;
    RotateCameraGroupController* rotateCameraGroupController = nullptr;
    GameObject* RacerCustomPannel = nullptr;
    Text* HelmetIndexText = nullptr;
    Text* HandIndexText = nullptr;
    Text* ShirtIndexText = nullptr;
    Text* PantIndexText = nullptr;
    Text* ShoesIndexText = nullptr;
    // The save system's own record (shared, not a copy), taken when the screen opens.
    std::shared_ptr<RacerSkinInformation> racerSkinInf;
    // The ten buttons, wired at start.
    GameObject* NextHelmetButton = nullptr;
    GameObject* PreHelmetButton = nullptr;
    GameObject* NextHandButton = nullptr;
    GameObject* PreHandButton = nullptr;
    GameObject* NextShirtButton = nullptr;
    GameObject* PreShirtButton = nullptr;
    GameObject* NextPantButton = nullptr;
    GameObject* PrePantButton = nullptr;
    GameObject* NextShoesButton = nullptr;
    GameObject* PreShoesButton = nullptr;

    void Start() override;
    void RefreshMainState() override;

    void OnNextHelmet() { Change(RacerSkinSlot::Helmet, +1); }
    void OnPreHelmet() { Change(RacerSkinSlot::Helmet, -1); }
    void OnNextHand() { Change(RacerSkinSlot::Hand, +1); }
    void OnPreHand() { Change(RacerSkinSlot::Hand, -1); }
    void OnNextShift() { Change(RacerSkinSlot::Shirt, +1); }  // the shirt
    void OnPreShirt() { Change(RacerSkinSlot::Shirt, -1); }
    void OnNextPant() { Change(RacerSkinSlot::Pant, +1); }
    void OnPrePant() { Change(RacerSkinSlot::Pant, -1); }
    void OnNextShoes() { Change(RacerSkinSlot::Shoes, +1); }
    void OnPreShoes() { Change(RacerSkinSlot::Shoes, -1); }

    template <class V>
    void Fields(V& v) {
        v("TranssisionSlideFXsoundDelayTime", TranssisionSlideFXsoundDelayTime);
        v("ThemeMusicTurnOnDelayTime", ThemeMusicTurnOnDelayTime);
        v("OpenStateDelayTimes", OpenStateDelayTimes);
        v("SpawnRacerSkinTransform", SpawnRacerSkinTransform);
        v("RacerSkinObject", RacerSkinObject);
        v("racerSetting", racerSetting);
        v("rotateCameraGroupController", rotateCameraGroupController);
        v("RacerCustomPannel", RacerCustomPannel);
        v("HelmetIndexText", HelmetIndexText);
        v("HandIndexText", HandIndexText);
        v("ShirtIndexText", ShirtIndexText);
        v("PantIndexText", PantIndexText);
        v("ShoesIndexText", ShoesIndexText);
        v("NextHelmetButton", NextHelmetButton);
        v("PreHelmetButton", PreHelmetButton);
        v("NextHandButton", NextHandButton);
        v("PreHandButton", PreHandButton);
        v("NextShirtButton", NextShirtButton);
        v("PreShirtButton", PreShirtButton);
        v("NextPantButton", NextPantButton);
        v("PrePantButton", PrePantButton);
        v("NextShoesButton", NextShoesButton);
        v("PreShoesButton", PreShoesButton);
    }

private:
    void OpenAfterDelay();
    void OpenScreen();
    void FindShowroom();
    void Change(RacerSkinSlot slot, int delta);
    RacerSkinLabels labels() const { return {HelmetIndexText, HandIndexText, ShirtIndexText, PantIndexText, ShoesIndexText}; }
    RacerSkinButtons buttons() const {
        return {NextHelmetButton, PreHelmetButton, NextHandButton, PreHandButton, NextShirtButton,
                PreShirtButton,   NextPantButton,  PrePantButton,  NextShoesButton, PreShoesButton};
    }
};

}  // namespace rl

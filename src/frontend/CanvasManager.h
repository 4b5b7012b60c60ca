#pragma once
// The front end's main-state machine: which of the five top-level screens is live. It owns
// the menu bars (flag, name, coins, medals), the three bottom-bar buttons, one panel per main
// state and one showroom camera group per menu state. Entering a state shows its panel, stops
// the theme music and hands over to the state's controller (a MainStateEntry on the panel),
// which switches the camera group itself when its opening delay ends.
#include "frontend/MainState.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class GameObject;
class Text;
class UiImage;

class CanvasManager : public Component, public SceneInstance<CanvasManager> {
    RL_COMPONENT(CanvasManager)
public:
    static constexpr const char* kSelectAnimation = "OnSelect animation";
    static constexpr const char* kUnSelectAnimation = "On UnSelect animation";

    GameObject* TopPannel = nullptr;
    // When false the guarded transitions (to PlayState, GarageState, RacerCustomState) are
    // ignored; sub-screens that must not be left through the bottom bar clear it.
    bool isCanChangeMainState = true;
    GameObject* PlayStateButton = nullptr;
    GameObject* GarageStateButton = nullptr;
    GameObject* RacerCustomStateButton = nullptr;
    Text* MoneyText = nullptr;
    GameObject* BottomPannel = nullptr;
    UiImage* AvatarImage = nullptr;
    Text* NameText = nullptr;
    Text* MedalText = nullptr;
    GameObject* PlayStatePannel = nullptr;
    GameObject* PlayState_CameraGroup = nullptr;
    GameObject* InRoomStatePannel = nullptr;
    GameObject* InRoomState_CameraGroup = nullptr;
    GameObject* GarageStatePannel = nullptr;
    GameObject* GarageState_CameraGroup = nullptr;
    GameObject* RacerCustomStatePannel = nullptr;
    GameObject* RacerCustomState_CameraGroup = nullptr;
    GameObject* GamePlayStatePannel = nullptr;
    // The medal counter of the top bar; tapping it explains medals.
    GameObject* MedalButton = nullptr;
    // The live state.
    MainState mainState = MainState::none;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Guarded transitions, bound to the bottom-bar buttons.
    void SetMainState_To_Play();
    void SetMainState_To_Garage();
    void SetMainState_To_RacerCustom();
    // Unguarded: into a room without button animations; into the race (also to restart it).
    void SetMainState_To_InRoom();
    void SetMainState_To_GamePlay();

    // Both bars and exactly that state's camera group.
    void Set_StateCamera_To_Play();
    void Set_StateCamera_To_InRoom();
    void Set_StateCamera_To_Garage();
    void Set_StateCamera_To_RacerCustom();
    // No bars, no camera group: the race's own cameras take over.
    void Set_StateCamera_Gameplay();

    // "On UnSelect animation" on the button of the live state (none outside the three).
    void SetButtonStateToUnSelect();
    void RefreshPlayerDataUI();
    // Hides the five panels, stops the themes and enters the live state's screen.
    void RefreshMainStateUI();
    void OnMedalButton();

    template <class V>
    void Fields(V& v) {
        v("TopPannel", TopPannel);
        v("isCanChangeMainState", isCanChangeMainState);
        v("PlayStateButton", PlayStateButton);
        v("GarageStateButton", GarageStateButton);
        v("RacerCustomStateButton", RacerCustomStateButton);
        v("MoneyText", MoneyText);
        v("BottomPannel", BottomPannel);
        v("AvatarImage", AvatarImage);
        v("NameText", NameText);
        v("MedalText", MedalText);
        v("PlayStatePannel", PlayStatePannel);
        v("PlayState_CameraGroup", PlayState_CameraGroup);
        v("InRoomStatePannel", InRoomStatePannel);
        v("InRoomState_CameraGroup", InRoomState_CameraGroup);
        v("GarageStatePannel", GarageStatePannel);
        v("GarageState_CameraGroup", GarageState_CameraGroup);
        v("RacerCustomStatePannel", RacerCustomStatePannel);
        v("RacerCustomState_CameraGroup", RacerCustomState_CameraGroup);
        v("GamePlayStatePannel", GamePlayStatePannel);
        v("MedalButton", MedalButton);
        v("mainState", mainState);
    }

private:
    void GuardedTransition(MainState to);
    // A bottom-bar press: clicks only when it changes the state.
    void OnBottomBarButton(MainState to);
    void ChangeState(MainState to);  // steps 2 to 5 of a transition, without the guard
    GameObject* ButtonOf(MainState state) const;
    GameObject* PannelOf(MainState state) const;
    void PlayButtonAnimation(MainState state, const char* animation);
    void ShowCameraGroups(bool bars, GameObject* live);
    void WireButtons();
    void TellUnreadableSaves();

    Event<>::Id headerListener_ = 0;
    bool listening_ = false;
};

}  // namespace rl

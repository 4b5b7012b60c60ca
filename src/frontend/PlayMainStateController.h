#pragma once
// The play menu (PlayState): the showroom with the player's bike and rider, and the mode
// selection from which one sub-screen opens at a time (name editor, wheelie missions, an
// instant battle race; the room screens and graphic settings when they are in the scene).
// Sub-screens that must not be left through the bottom bar clear the main-state machine's
// isCanChangeMainState.
#include <vector>

#include "frontend/MainStateEntry.h"
#include "frontend/PlayCanvasShowing.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class GameObject;
class RotateCameraGroupController;
class Transform;
class XeSkinLoader;

class PlayMainStateController : public Component, public SceneInstance<PlayMainStateController>, public MainStateEntry {
    RL_COMPONENT(PlayMainStateController)
public:
    static constexpr const char* kRacerSkinShowTemplate = "Game Play Object/Racer Skin Show";

    float TranssisionSlideFXsoundDelayTime = 0.f;
    float ThemeMusicTurnOnDelayTime = 0.f;
    float OpenStateDelayTimes = 0.f;
    XeSkinLoader* xeSkinLoader = nullptr;
    Transform* Spawn_RacerSkin_Transform = nullptr;
    RotateCameraGroupController* rotateCameraGroupController = nullptr;
    GameObject* racerSkinObject = nullptr;
    GameObject* SelectModeCanvas = nullptr;
    GameObject* ChangeNameCanvas = nullptr;
    GameObject* PlayMissionCanvas = nullptr;
    GameObject* OnlineRoomCanvas = nullptr;
    GameObject* FriendRoomCanvas = nullptr;
    GameObject* GraphicSettingCanvas = nullptr;
    GameObject* LadderCanvas = nullptr;  // LEAGUE and LEADERBOARD
    PlayCanvasShowing playCanvasShowing = PlayCanvasShowing::selectMode;
    // The mode-selection buttons (a mode whose screen is not in the scene has none) and the
    // sub-screens' back buttons.
    GameObject* ChangeNameButton = nullptr;
    GameObject* WheelieMissionButton = nullptr;
    GameObject* BattleRaceButton = nullptr;
    GameObject* OnlineRoomButton = nullptr;
    GameObject* FriendRoomButton = nullptr;
    GameObject* GraphicSettingButton = nullptr;
    GameObject* LeagueButton = nullptr;
    GameObject* LeaderboardButton = nullptr;
    std::vector<GameObject*> BackToSelectModeButtons;

    void Start() override;
    void RefreshMainState() override;

    void SetTo_SelectMode_Canvas();
    void SetTo_ChangeName_Canvas();
    void SetTo_Wheelie_Mission();
    void SetTo_BattleRace_Mission();
    void SetTo_OnlineRoom_Canvas();
    void SetTo_FriendRoom_Canvas();
    void SetTo_GraphicSetting_Canvas();
    void SetTo_League_Canvas();
    void SetTo_Leaderboard_Canvas();

    // The sub-screen's object (none for a sub-screen the scene lacks).
    GameObject* CanvasOf(PlayCanvasShowing showing) const;

    template <class V>
    void Fields(V& v) {
        v("TranssisionSlideFXsoundDelayTime", TranssisionSlideFXsoundDelayTime);
        v("ThemeMusicTurnOnDelayTime", ThemeMusicTurnOnDelayTime);
        v("OpenStateDelayTimes", OpenStateDelayTimes);
        v("xeSkinLoader", xeSkinLoader);
        v("Spawn_RacerSkin_Transform", Spawn_RacerSkin_Transform);
        v("rotateCameraGroupController", rotateCameraGroupController);
        v("racerSkinObject", racerSkinObject);
        v("SelectModeCanvas", SelectModeCanvas);
        v("ChangeNameCanvas", ChangeNameCanvas);
        v("PlayMissionCanvas", PlayMissionCanvas);
        v("OnlineRoomCanvas", OnlineRoomCanvas);
        v("FriendRoomCanvas", FriendRoomCanvas);
        v("GraphicSettingCanvas", GraphicSettingCanvas);
        v("LadderCanvas", LadderCanvas);
        v("playCanvasShowing", playCanvasShowing);
        v("ChangeNameButton", ChangeNameButton);
        v("WheelieMissionButton", WheelieMissionButton);
        v("BattleRaceButton", BattleRaceButton);
        v("OnlineRoomButton", OnlineRoomButton);
        v("FriendRoomButton", FriendRoomButton);
        v("GraphicSettingButton", GraphicSettingButton);
        v("LeagueButton", LeagueButton);
        v("LeaderboardButton", LeaderboardButton);
        v("BackToSelectModeButtons", BackToSelectModeButtons);
    }

private:
    void OpenState();
    void HideAllCanvases();
    void ShowCanvas(PlayCanvasShowing showing);
    void ReloadShowroomBike();
    void ReloadShowroomRider();
    void LightTheShowroom();
};

}  // namespace rl

/*
 * Opens the play menu in two steps, then switches between its sub-screens on button presses.
 * RefreshMainState blanks the menu and schedules OpenState, which shows the mode selection and
 * rebuilds the showroom's bike and rider. From then on the button handlers go through ShowCanvas,
 * which changes the visible canvas, playCanvasShowing and the main-state machine's
 * isCanChangeMainState together. The two mission handlers first write the race kind into the match
 * information, because the mission screen reads it while ShowCanvas is refreshing it.
 */
#include "frontend/PlayMainStateController.h"

#include "online/LadderCanvasController.h"

#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "frontend/EditNameCanvasController.h"
#include "frontend/PlayMissionCanvasController.h"
#include "frontend/UI_FXsound.h"
#include "online/FriendRoomCanvasController.h"
#include "online/LadderCanvasController.h"
#include "online/OnlineRoomCanvasController.h"
#include "online/RoomServiceConnector.h"
#include "presentation/GraphicSettingManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "presentation/RacerSetting.h"
#include "presentation/RotateCameraGroupController.h"
#include "presentation/XeSkinLoader.h"
#include "race/DaytimeSettingSO.h"
#include "race/MainLight.h"

namespace rl {
namespace {

// Accepts null, so callers can pass the canvas of a sub-screen the scene lacks without checking it
// first.
void Show(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

// Whether the bottom bar may leave the menu while this sub-screen is open.
bool AllowsMainStateChange(PlayCanvasShowing showing) {
    // ShowCanvas copies this answer into CanvasManager: opening onlineRoom, for example, gives
    // false and holds the player there until a return to selectMode gives true again.
    return showing == PlayCanvasShowing::selectMode || showing == PlayCanvasShowing::playMission;
}

void CanvasButtonSound() {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayCanvasButtonSound();
}

}  // namespace

void PlayMainStateController::Start() {
    WireClick(ChangeNameButton, [this] { SetTo_ChangeName_Canvas(); });
    WireClick(WheelieMissionButton, [this] { SetTo_Wheelie_Mission(); });
    WireClick(BattleRaceButton, [this] { SetTo_BattleRace_Mission(); });
    WireClick(OnlineRoomButton, [this] { SetTo_OnlineRoom_Canvas(); });
    WireClick(FriendRoomButton, [this] { SetTo_FriendRoom_Canvas(); });
    WireClick(GraphicSettingButton, [this] { SetTo_GraphicSetting_Canvas(); });
    WireClick(LeagueButton, [this] { SetTo_League_Canvas(); });
    WireClick(LeaderboardButton, [this] { SetTo_Leaderboard_Canvas(); });
    // The back buttons share one handler, so a new sub-screen only has to add its button to this
    // list.
    for (GameObject* back : BackToSelectModeButtons) WireClick(back, [this] { SetTo_SelectMode_Canvas(); });
}

void PlayMainStateController::RefreshMainState() {
    LightTheShowroom();
    // Hiding comes before the delay, so nothing from the last visit stays on screen while
    // OpenState is pending.
    HideAllCanvases();
    // Hidden now, so a room screen left behind no longer answers the room service.
    playCanvasShowing = PlayCanvasShowing::selectMode;
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayTranssisionSlideSound(TranssisionSlideFXsoundDelayTime);
    // The slide sound's delay and this one are both counted from the same moment; neither waits
    // for the other.
    Invoke(OpenStateDelayTimes, [this] { OpenState(); });
}

// The delayed half of RefreshMainState. Showing selectMode through ShowCanvas also sets
// isCanChangeMainState to true, which clears a false left by a sub-screen of the previous visit.
void PlayMainStateController::OpenState() {
    if (CanvasManager* canvas = CanvasManager::Instance) canvas->Set_StateCamera_To_Play();
    playCanvasShowing = PlayCanvasShowing::selectMode;
    ShowCanvas(playCanvasShowing);
    ReloadShowroomBike();
    ReloadShowroomRider();
    if (rotateCameraGroupController) rotateCameraGroupController->SetToOriginalRotate();
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->TurnOnThemeMusic(ThemeMusicTurnOnDelayTime);
    // Every visit to a room screen starts with a new connection.
    if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->DisconnectToServer();
}

void PlayMainStateController::LightTheShowroom() {
    auto daytimes = DaytimeSettingSO::GetLocalFile();
    // The showroom uses the morning setting on every visit. If the light or the daytime settings
    // are missing, the lighting stays as it is.
    if (MainLight* light = MainLight::Instance; light && daytimes) light->ApplySetting(daytimes->morningLightSetting);
}

GameObject* PlayMainStateController::CanvasOf(PlayCanvasShowing showing) const {
    switch (showing) {
        case PlayCanvasShowing::selectMode: return SelectModeCanvas;
        case PlayCanvasShowing::changeName: return ChangeNameCanvas;
        case PlayCanvasShowing::playMission: return PlayMissionCanvas;
        case PlayCanvasShowing::onlineRoom: return OnlineRoomCanvas;
        case PlayCanvasShowing::friendRoom: return FriendRoomCanvas;
        case PlayCanvasShowing::GraphicSetting: return GraphicSettingCanvas;
        case PlayCanvasShowing::ladder: return LadderCanvas;
    }
    // Reached only by a value outside the enum. ShowCanvas copes with the null: it hides
    // everything and shows nothing.
    return nullptr;
}

// Covers the same seven canvases as CanvasOf. A new sub-screen has to be added in both places,
// otherwise it would open but stay visible behind the next one.
void PlayMainStateController::HideAllCanvases() {
    for (GameObject* c : {SelectModeCanvas, ChangeNameCanvas, PlayMissionCanvas, OnlineRoomCanvas, FriendRoomCanvas,
                          GraphicSettingCanvas, LadderCanvas})
        Show(c, false);
}

// Records the new sub-screen, hides all canvases, shows the chosen one and only then refreshes its
// contents, so a refresh works on a canvas that is already active. A canvas or controller the
// scene lacks just skips the refresh.
void PlayMainStateController::ShowCanvas(PlayCanvasShowing showing) {
    playCanvasShowing = showing;
    HideAllCanvases();
    GameObject* canvas = CanvasOf(showing);
    Show(canvas, true);
    switch (showing) {
        case PlayCanvasShowing::changeName:
            if (auto* editor = canvas ? canvas->GetComponentInChildren<EditNameCanvasController>() : nullptr) editor->RefreshUI();
            break;
        case PlayCanvasShowing::playMission:
            // For a battle race this call already requests the gameplay state, so the
            // isCanChangeMainState assignment at the end of ShowCanvas runs after that request.
            if (auto* missions = canvas ? canvas->GetComponentInChildren<PlayMissionCanvasController>() : nullptr)
                missions->RefreshUI();
            break;
        case PlayCanvasShowing::onlineRoom:
            if (auto* rooms = canvas ? canvas->GetComponentInChildren<OnlineRoomCanvasController>() : nullptr) rooms->RefreshUI();
            break;
        case PlayCanvasShowing::friendRoom:
            if (auto* friends = canvas ? canvas->GetComponentInChildren<FriendRoomCanvasController>() : nullptr)
                friends->RefreshUI();
            break;
        case PlayCanvasShowing::GraphicSetting:
            // The screen shows the record in force, whatever was toggled and not applied.
            if (GraphicSettingManager* graphics = GraphicSettingManager::Instance) graphics->SetUItoCurrentSetting();
            break;
        // The mode selection has nothing to refresh. The ladder is filled by its two callers,
        // since the enum value alone does not tell League from Leaderboard.
        default: break;
    }
    if (CanvasManager* manager = CanvasManager::Instance) manager->isCanChangeMainState = AllowsMainStateChange(showing);
}

void PlayMainStateController::SetTo_SelectMode_Canvas() { ShowCanvas(PlayCanvasShowing::selectMode); }

void PlayMainStateController::SetTo_ChangeName_Canvas() {
    // The name editor opens from the mode selection only; a press while another sub-screen is
    // recorded is ignored.
    if (playCanvasShowing != PlayCanvasShowing::selectMode) return;
    ShowCanvas(PlayCanvasShowing::changeName);
}

void PlayMainStateController::SetTo_Wheelie_Mission() {
    // Must happen before ShowCanvas: the mission screen's RefreshUI picks its branch by
    // missionType, and RacePointRequest makes it build the mission list.
    if (auto match = InMatchInformationSO::GetLocalFile()) {
        match->networkType = NetworkType::LocalRace;
        match->missionType = MissionType::RacePointRequest;
    }
    CanvasButtonSound();
    ShowCanvas(PlayCanvasShowing::playMission);
}

void PlayMainStateController::SetTo_BattleRace_Mission() {
    // With BattleRace set, the ShowCanvas call below does not stop at a list: the mission screen
    // draws a random mission and requests gameplay straight away.
    if (auto match = InMatchInformationSO::GetLocalFile()) {
        match->networkType = NetworkType::LocalRace;
        match->missionType = MissionType::BattleRace;
    }
    CanvasButtonSound();
    ShowCanvas(PlayCanvasShowing::playMission);
}

void PlayMainStateController::SetTo_OnlineRoom_Canvas() {
    CanvasButtonSound();
    ShowCanvas(PlayCanvasShowing::onlineRoom);
}

void PlayMainStateController::SetTo_FriendRoom_Canvas() {
    CanvasButtonSound();
    ShowCanvas(PlayCanvasShowing::friendRoom);
}

void PlayMainStateController::SetTo_GraphicSetting_Canvas() {
    CanvasButtonSound();
    ShowCanvas(PlayCanvasShowing::GraphicSetting);
}

void PlayMainStateController::SetTo_League_Canvas() {
    CanvasButtonSound();
    ShowCanvas(PlayCanvasShowing::ladder);
    // League and Leaderboard share one canvas, so the mode is passed in a separate step, once
    // ShowCanvas has made that canvas active.
    if (auto* ladder = LadderCanvas ? LadderCanvas->GetComponentInChildren<LadderCanvasController>() : nullptr)
        ladder->Open(LadderCanvasController::Mode::League);
}

void PlayMainStateController::SetTo_Leaderboard_Canvas() {
    CanvasButtonSound();
    ShowCanvas(PlayCanvasShowing::ladder);
    if (auto* ladder = LadderCanvas ? LadderCanvas->GetComponentInChildren<LadderCanvasController>() : nullptr)
        ladder->Open(LadderCanvasController::Mode::Leaderboard);
}

void PlayMainStateController::ReloadShowroomBike() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // Checked before the old model is destroyed, so without a loader or a save system the bike
    // already standing there remains.
    if (!xeSkinLoader || !saves) return;
    xeSkinLoader->DestroyXeSkinObject();
    const ChosenBikeInformation* bike = saves->getCurrentChosenBikeInf();
    // Falls back to skin 0 when the save system has no record for the chosen bike.
    xeSkinLoader->LoadSkin(saves->playerData().XeDangChon, bike ? bike->skinIndex() : 0);
}

void PlayMainStateController::ReloadShowroomRider() {
    // The old rider goes first and the pointer is cleared before the early returns below, so a
    // visit that spawns no rider cannot leave a pointer to a destroyed object for the next visit.
    if (racerSkinObject) scene().Destroy(*racerSkinObject);
    racerSkinObject = nullptr;
    if (!Spawn_RacerSkin_Transform) return;
    // The showroom rider comes with rider customisation; until its template is there the
    // showroom shows the bike alone.
    if (!Templates::Exists(kRacerSkinShowTemplate)) return;
    racerSkinObject = Templates::Instantiate(scene(), kRacerSkinShowTemplate, Spawn_RacerSkin_Transform->position(),
                                             Spawn_RacerSkin_Transform->rotation(), Spawn_RacerSkin_Transform);
    RacerSetting* racer = racerSkinObject ? racerSkinObject->GetComponentInChildren<RacerSetting>() : nullptr;
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!racer) return;
    // Without a saved outfit the rider keeps the look of its template, and still gets a random
    // animator.
    if (saves && saves->racerSkinInformation()) racer->setRacerSkin(*saves->racerSkinInformation());
    racer->setRandomAnimator();
}

RL_REGISTER_COMPONENT(PlayMainStateController)

}  // namespace rl

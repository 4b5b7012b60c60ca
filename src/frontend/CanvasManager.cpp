/*
 * Keeps one main screen live and switches between them. A transition records the new state in
 * mainState, then RefreshMainStateUI reads it, shows the matching panel and calls that panel's
 * controller, which later calls back to choose the camera group. Menu transitions pass a guard,
 * while entering a room or the race does not. Separately, the top bar is redrawn from the save
 * data at start and whenever the save system reports a change.
 */
#include "frontend/CanvasManager.h"

#include "ads/AdManager.h"
#include "economy/GameMathf.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/MainStateEntry.h"
#include "frontend/MessengerManager.h"
#include "frontend/NationListSO.h"
#include "frontend/UI_FXsound.h"
#include "platform/ui/UiFocusNavigator.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "presentation/GraphicSettingManager.h"

namespace rl {
namespace {

// Scene references may be unset, so a missing object is skipped.
void Show(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

}  // namespace

// mainState is also a scene field, so this overwrites whatever value was loaded.
void CanvasManager::Awake() { mainState = MainState::none; }

// The listener captures this object, so it has to be removed before the object goes, or a later
// change would call into freed memory. If the save system is already gone there is nothing to
// remove it from.
void CanvasManager::OnDestroy() {
    if (listening_ && SaveLoadSystem::Instance) SaveLoadSystem::Instance->Event_OnHeaderValuesChanged.RemoveListener(headerListener_);
    listening_ = false;
}

void CanvasManager::Start() {
    WireButtons();
    // The menus answer the pad and the keys as well as a finger.
    UiFocusNavigator::EnsureIn(scene());
    // Coins, medals, name and nation change through the save system, which tells the bars.
    if (SaveLoadSystem* saves = SaveLoadSystem::Instance; saves && !listening_) {
        // The id is kept because removal needs it, and the flag stops a second registration.
        headerListener_ = saves->Event_OnHeaderValuesChanged.AddListener([this] { RefreshPlayerDataUI(); });
        listening_ = true;
    }
    // The graphic settings are in force before the first screen opens.
    if (GraphicSettingManager* graphics = GraphicSettingManager::Instance) graphics->ApplyQuality();
    // The event reports only later changes, so the first fill is done by hand.
    RefreshPlayerDataUI();
    // Both values are what the guard tests. A stored PlayState or a cleared flag would make the
    // opening transition below do nothing.
    mainState = MainState::none;
    isCanChangeMainState = true;
    // Dark until the opening screen's controller asks for its own group.
    Show(PlayState_CameraGroup, false);
    Show(GarageState_CameraGroup, false);
    Show(RacerCustomState_CameraGroup, false);
    SetMainState_To_Play();
    if (AdManager* ads = AdManager::Instance) ads->InitializeAdsSDK();
    TellUnreadableSaves();
}

// The three state buttons go through OnBottomBarButton rather than the public transitions, so a
// press makes a sound and a change made by code does not.
void CanvasManager::WireButtons() {
    WireClick(PlayStateButton, [this] { OnBottomBarButton(MainState::PlayState); });
    WireClick(GarageStateButton, [this] { OnBottomBarButton(MainState::GarageState); });
    WireClick(RacerCustomStateButton, [this] { OnBottomBarButton(MainState::RacerCustomState); });
    WireClick(MedalButton, [this] { OnMedalButton(); });
}

// A damaged save was kept under a new name by the save system; the player hears of it once.
void CanvasManager::TellUnreadableSaves() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    MessengerManager* boxes = MessengerManager::Instance;
    // Returning here leaves the notice in place, so it is not lost when no message box can be
    // opened.
    if (!saves || !boxes || saves->unreadableSaves().empty()) return;
    boxes->Open_SingleOk_UImessenger(MessengerType::Error, SaveLoadSystem::kUnreadableSaveHeader,
                                     SaveLoadSystem::UnreadableSaveMessage(saves->unreadableSaves()));
    // Cleared only once the box has been requested, so a later Start does not repeat it.
    saves->ClearUnreadableNotice();
}

// --- transitions ---------------------------------------------------------------------------

void CanvasManager::SetMainState_To_Play() { GuardedTransition(MainState::PlayState); }
void CanvasManager::SetMainState_To_Garage() { GuardedTransition(MainState::GarageState); }
void CanvasManager::SetMainState_To_RacerCustom() { GuardedTransition(MainState::RacerCustomState); }

// Skips the guard, so it works even while the bottom bar is locked. The button of the state being
// left keeps its last animation.
void CanvasManager::SetMainState_To_InRoom() {
    mainState = MainState::InRoomState;
    RefreshMainStateUI();
}

// Having no guard lets a restart work: from GamePlayState to itself, the panel is hidden, shown
// and its controller run again.
void CanvasManager::SetMainState_To_GamePlay() { ChangeState(MainState::GamePlayState); }

void CanvasManager::OnBottomBarButton(MainState to) {
    // The guard is tested here, ahead of the sound, so a locked bar or the button of the live
    // screen stays silent.
    if (!isCanChangeMainState || mainState == to) return;
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayTabButtonSound();
    ChangeState(to);
}

void CanvasManager::GuardedTransition(MainState to) {
    if (!isCanChangeMainState || mainState == to) return;
    ChangeState(to);
}

// The order matters: the unselect step reads mainState, so it must run before the new value is
// stored. From PlayState to GarageState, the play button is released, the state changes, the
// garage button is selected and its panel opens. From none there is no button to release.
void CanvasManager::ChangeState(MainState to) {
    SetButtonStateToUnSelect();
    mainState = to;
    PlayButtonAnimation(to, kSelectAnimation);
    RefreshMainStateUI();
}

void CanvasManager::SetButtonStateToUnSelect() { PlayButtonAnimation(mainState, kUnSelectAnimation); }

// States without a button, and buttons without an animator, are passed over quietly.
void CanvasManager::PlayButtonAnimation(MainState state, const char* animation) {
    GameObject* button = ButtonOf(state);
    if (Animator* animator = button ? button->GetComponent<Animator>() : nullptr) animator->Play(animation);
}

GameObject* CanvasManager::ButtonOf(MainState state) const {
    switch (state) {
        case MainState::PlayState: return PlayStateButton;
        case MainState::GarageState: return GarageStateButton;
        case MainState::RacerCustomState: return RacerCustomStateButton;
        default: return nullptr;
    }
}

GameObject* CanvasManager::PannelOf(MainState state) const {
    switch (state) {
        case MainState::PlayState: return PlayStatePannel;
        case MainState::InRoomState: return InRoomStatePannel;
        case MainState::GarageState: return GarageStatePannel;
        case MainState::RacerCustomState: return RacerCustomStatePannel;
        case MainState::GamePlayState: return GamePlayStatePannel;
        case MainState::none: return nullptr;
    }
    // Reached only by a value that matches no case, such as a stray number.
    return nullptr;
}

// Works from mainState alone, so the caller must set it first. All panels go off before one comes
// on, which leaves at most one visible whichever was open before. With none, the screens stay
// hidden and the music stopped.
void CanvasManager::RefreshMainStateUI() {
    for (GameObject* panel : {PlayStatePannel, InRoomStatePannel, GarageStatePannel, RacerCustomStatePannel,
                              GamePlayStatePannel})
        Show(panel, false);
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->TurnOffThemeMusic();
    GameObject* panel = PannelOf(mainState);
    if (!panel) return;
    // The panel is made active before its controller is called.
    Show(panel, true);
    // The controller lives on the panel itself or somewhere inside it.
    MainStateEntry* entry = panel->GetComponent<MainStateEntry>();
    if (!entry) entry = panel->GetComponentInChildren<MainStateEntry>();
    if (entry) {
        entry->RefreshMainState();
    } else {
        // The panel stays visible, but nothing on it will start the screen or ask for its cameras.
        Log::Error("CanvasManager: the panel \"" + panel->name() + "\" has no state controller");
    }
}

// --- camera groups and bars ------------------------------------------------------------------

void CanvasManager::ShowCameraGroups(bool bars, GameObject* live) {
    Show(TopPannel, bars);
    Show(BottomPannel, bars);
    // A null live group matches no assigned group, so all of them go off; an unassigned one would
    // compare equal, but Show skips it.
    for (GameObject* group : {PlayState_CameraGroup, InRoomState_CameraGroup, GarageState_CameraGroup,
                              RacerCustomState_CameraGroup})
        Show(group, group == live);
}

void CanvasManager::Set_StateCamera_To_Play() { ShowCameraGroups(true, PlayState_CameraGroup); }
void CanvasManager::Set_StateCamera_To_InRoom() { ShowCameraGroups(true, InRoomState_CameraGroup); }
void CanvasManager::Set_StateCamera_To_Garage() { ShowCameraGroups(true, GarageState_CameraGroup); }
void CanvasManager::Set_StateCamera_To_RacerCustom() { ShowCameraGroups(true, RacerCustomState_CameraGroup); }
void CanvasManager::Set_StateCamera_Gameplay() { ShowCameraGroups(false, nullptr); }

void CanvasManager::RefreshPlayerDataUI() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // Without a save system the bar keeps what it already shows.
    if (!saves) return;
    const PlayerData& player = saves->playerData();
    if (AvatarImage) {
        auto nations = NationListSO::GetLocalFile();
        // A saved index outside the list shows the nearest nation rather than nothing.
        const NationItem* nation = nations ? nations->getNationItem(player.NationIndex) : nullptr;
        // When the list or the nation is missing, the previous flag stays.
        if (nation) AvatarImage->icon = FlagIconName(nation->flagDesign);
    }
    if (NameText) NameText->text = player.PlayerName;
    // Coins and medals share one number format.
    if (MoneyText) MoneyText->text = GameMathf::ToMoneyString(player.getMoney());
    if (MedalText) MedalText->text = GameMathf::ToMoneyString(player.getMedal());
}

// Only explains medals; the main state and the balance are untouched.
void CanvasManager::OnMedalButton() {
    if (MessengerManager* boxes = MessengerManager::Instance)
        boxes->Open_SingleOk_UImessenger(MessengerType::Popup, "MEDAL",
                                         "Use to <b>purchase skin</b> \n You can earn <b>random quantity medal</b> "
                                         "after each time an advertisement is displayed !");
}

RL_REGISTER_COMPONENT(CanvasManager)

}  // namespace rl

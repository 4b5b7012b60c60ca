/*
 * Drives the race screen from entry to result. RefreshMainState waits out the transition and then
 * calls RefreshUI, which clears the old race, spawns the track and starts the online or the
 * offline controller, as the shared match information says. The controller calls back when the
 * riders are ready, when the fight begins online and when a result exists, and the screen switches
 * its buttons, messages and panels to suit. isPlaying gates the speedometer: it turns true shortly
 * after the riders are ready and false on a new entry or a result.
 */
#include "race/GamePlayCanvasManager.h"
#include "platform/ui/UiFocusNavigator.h"
#include "race/LaunchHints.h"
#include "race/RaceHaptics.h"
#include "race/RacePauseController.h"
#include "race/SignalCues.h"

#include <string>

#include "ads/AdManager.h"
#include "ads/AdManagerSettingSO.h"
#include "economy/DistanceSO.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/SaveLoadSystem.h"
#include "economy/TrackSO.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "frontend/MessengerType.h"
#include "frontend/UI_FXsound.h"
#include "online/NetworkGameController.h"
#include "online/NetworkPlayEndingUI.h"
#include "physics/EngineOption.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "presentation/DongHoComponent.h"
#include "presentation/GameplayCameraController.h"
#include "presentation/TPScamera_Controller.h"
#include "race/GameController.h"
#include "race/LocalPlayEndingUI.h"
#include "race/TrackItemSetting.h"

namespace rl {
namespace {

// Every panel and button here may be left unassigned; a null one is skipped.
void Show(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

// Deactivate then activate, so the object's appearing animation plays again.
constexpr const char* kFightCaptionManual = "<b>FIGHT</b>\n<size=16>then hold the clutch and rev</size>";
constexpr const char* kFightCaptionAutomatic = "<b>FIGHT</b>\n<size=16>then hold the gas on green</size>";

void Restart(GameObject* object) {
    if (!object) return;
    object->SetActive(false);
    object->SetActive(true);
}

// Missing match information counts as an offline race.
bool IsNetworkRace() {
    auto match = InMatchInformationSO::GetLocalFile();
    return match && match->networkType == NetworkType::NetworkRace;
}

// Missing match information counts as not being the master.
bool IsMaster() {
    auto match = InMatchInformationSO::GetLocalFile();
    return match && match->isMaster;
}

}  // namespace

// Looked up afresh on each call, so it follows trackObject; null when there is no track or the
// track lacks the component.
TrackItemSetting* GamePlayCanvasManager::currentTrack() const {
    return trackObject ? trackObject->GetComponent<TrackItemSetting>() : nullptr;
}

void GamePlayCanvasManager::Start() {
    WireClick(FightButton, [this] { OnFightButton(); });
    WireClick(GetReadyButton, [this] { OnReadyButton(); });
    WireClick(RestartButton, [this] { OnRestartButton(); });
    WireClick(HomeButton, [this] { OnHomeButton(); });
    WireClick(ExitButton, [this] { OnExitButton(); });
    // The menus and the race screen answer the pad and the keys as well as a finger.
    UiFocusNavigator::EnsureIn(scene());
    RacePauseController::AttachTo(*this);
    RaceHaptics::AttachTo(*this);
    LaunchHints::AttachTo(*this);
    SignalCues::AttachTo(*this);
}

// isPlaying goes false at once, so the speedometer stops following the old race while the delay
// runs. The gameplay camera is set before RefreshUI builds the new race.
void GamePlayCanvasManager::RefreshMainState() {
    isPlaying = false;
    Show(InOutUI, false);
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayTranssisionSlideSound(TranssisionSlideFXsoundDelayTime);
    Invoke(OpenStateDelayTimes, [this] {
        if (CanvasManager* canvas = CanvasManager::Instance) canvas->Set_StateCamera_Gameplay();
        RefreshUI();
    });
}

void GamePlayCanvasManager::RefreshUI() {
    for (GameObject* o : {LocalPlayEndingPannel, NetworkPlayEndingPannel, FightButton, GetReadyButton, RestartButton,
                          HomeButton, ExitButton})
        Show(o, false);
    // Everything of the last race went when it was left; another player's rider here is this race's.
    DestroyAllGameplayObject(true);
    // The track comes after the clearing, which resets the offline controller's trackItemSetting,
    // and before RefreshGamePlay, which places the riders at the track's spawn points. Moving it
    // either way would start them without their markers.
    SpawnTrack();
    if (IsNetworkRace()) {
        Show(ExitButton, true);
        if (NetworkGameController* game = NetworkGameController::Instance) {
            game->RefreshGamePlay();
        } else {
            Log::Error("GamePlayCanvasManager: no online race controller in the scene");
        }
    } else {
        // Both can be used while the riders wait on the line; pressing fight hides them until the
        // countdown ends.
        Show(RestartButton, true);
        Show(HomeButton, true);
        if (GameController* game = GameController::Instance) {
            game->RefreshGamePlay();
        } else {
            Log::Error("GamePlayCanvasManager: no race controller in the scene");
        }
        // Must follow RefreshGamePlay: that call closes all messages and takes in the mission
        // whose distance and type this message shows.
        Open_GamePlay_ChallengeMessenger();
    }
    if (DongHoComponent* hud = DongHoComponent::Instance) hud->RefreshUI();
}

void GamePlayCanvasManager::LateUpdate() {
    // The speedometer only shows the race; a run that shows nothing leaves it be.
    if (!isPlaying || scene().presentationCulled()) return;
    if (DongHoComponent* hud = DongHoComponent::Instance) hud->SetUI();
}

void GamePlayCanvasManager::DestroyAllGameplayObject(bool keepOthersObjects) {
    Transform* parent = gameplaySpawnTransform();
    // The loop walks a copy of the child list, so that destroying a child cannot upset the
    // iteration.
    for (Transform* child : std::vector<Transform*>(parent->children())) {
        const NetworkView* view = child->gameObject().GetComponent<NetworkView>();
        // Only a networked object owned by another player is spared; scene views, the player's own
        // objects and children without a view are removed even when keepOthersObjects is set.
        if (keepOthersObjects && view && !view->IsSceneView() && !view->IsMine()) continue;
        scene().Destroy(child->gameObject());
    }
    if (trackObject) scene().Destroy(*trackObject);
    // Cleared so that currentTrack() gives null and not a component of the destroyed track.
    trackObject = nullptr;
    // Both controllers are put out of gameplay whatever the current race type, since the match
    // information may already describe a different kind of race from the one being cleared.
    if (GameController* game = GameController::Instance) {
        game->gameControllerState = GameControllerState::OutGameplay;
        game->trackItemSetting = nullptr;
    }
    if (NetworkGameController* game = NetworkGameController::Instance) game->SetOutGameplay();
    if (GameplayCameraController* cameras = GameplayCameraController::Instance)
        if (cameras->backCameraController) cameras->backCameraController->DisableCamera();
}

void GamePlayCanvasManager::SpawnTrack() {
    auto tracks = TrackSO::GetLocalFile();
    auto match = InMatchInformationSO::GetLocalFile();
    // Null when either resource is missing or the list gives no item for the index; the race then
    // goes on without a track and only the log tells of it.
    const TrackItem* item = tracks && match ? tracks->getTrackItem(match->trackIndex) : nullptr;
    if (!item) {
        Log::Error("GamePlayCanvasManager: no track to spawn (track list or match information missing)");
        return;
    }
    Transform* parent = gameplaySpawnTransform();
    trackObject = Templates::Instantiate(scene(), item->templatePath(), parent->position(), parent->rotation(), parent);
    TrackItemSetting* track = currentTrack();
    // The object stays in trackObject, so the next clearing still removes it, but no controller
    // receives the track.
    if (!track) {
        Log::Error("GamePlayCanvasManager: the track \"" + item->templatePath() + "\" has no TrackItemSetting");
        return;
    }
    track->ApplyTrackDistance();
    // Only the controller that will run this race is given the track, and it needs it before
    // RefreshUI calls its RefreshGamePlay.
    if (IsNetworkRace()) {
        if (NetworkGameController* game = NetworkGameController::Instance) game->trackItemSetting = track;
    } else if (GameController* game = GameController::Instance) {
        game->trackItemSetting = track;
    }
}

// In an offline race this is called from inside RefreshGamePlay, thus before RefreshUI has
// refreshed the speedometer. The 0.2 second delay on isPlaying keeps LateUpdate from feeding it
// until after that.
void GamePlayCanvasManager::OnReadyToPlayCalled() {
    Show(InOutUI, true);
    SetFightCaption();
    if (IsNetworkRace()) {
        // The master's fight button comes with the opponent's get-ready.
        Show(FightButton, false);
        // The master has nothing to press yet, while the other player is offered get-ready;
        // UpdateReadyStatus then swaps the buttons.
        Show(GetReadyButton, !IsMaster());
    } else {
        Show(FightButton, true);
    }
    Invoke(0.2f, [this] { isPlaying = true; });
}

void GamePlayCanvasManager::SetFightCaption() {
    Text* caption = FightButton ? FightButton->GetComponentInChildren<Text>(true) : nullptr;
    if (!caption) return;
    // An automatic has no clutch: it winds up on its own while it stands, and goes on the gas.
    // The rider is set up from the chosen bike a frame later; the chosen bike is known now.
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    const std::optional<EngineOption> engine = saves ? saves->getCurrentAdjustEngineOption() : std::nullopt;
    // With no save data or no engine option the manual caption is shown.
    const bool automatic = engine && engine->engineProperties().tranmissionType() == TranmissionType::Automatic;
    caption->text = automatic ? kFightCaptionAutomatic : kFightCaptionManual;
}

// The end of an offline race: GameController has already stored the result, which is handed to the
// panel here together with the mission. Start buttons and messages go first, so nothing lies over
// the panel.
void GamePlayCanvasManager::OnLocalPlayDoneCalled() {
    Show(InOutUI, false);
    isPlaying = false;
    Close_All_GamePlayMessenger();
    HideStartButtons();
    Show(LocalPlayEndingPannel, true);
    GameController* game = GameController::Instance;
    LocalPlayEndingUI* panel = LocalPlayEndingPannel ? LocalPlayEndingPannel->GetComponent<LocalPlayEndingUI>() : nullptr;
    if (game && panel) panel->SetUI(game->missionRaceResult(), game->missionItem());
    if (!panel) Log::Error("GamePlayCanvasManager: no result panel; the race's reward is not paid");
}

// Nothing of the start shows through a result panel.
void GamePlayCanvasManager::HideStartButtons() {
    Show(FightButton, false);
    Show(GetReadyButton, false);
}

// Hides the lights and the combo panel as well as the messages, so it suits the start and the end
// of a race but not the middle of one.
void GamePlayCanvasManager::Close_All_GamePlayMessenger() {
    for (GameObject* o : {GamePlay_BottomMessenger, GamePlay_TopMessenger, GamePlay_Challenge_Messenger,
                          GamePlay_FightLight, GamePlay_DebaFailedUI, WaitForOcDonePannel, GamePlay_WheeelieComboPannel})
        Show(o, false);
}

void GamePlayCanvasManager::Open_GamePlay_FightLight() {
    // Counted even when no lights object is assigned: the counter records the request, not what
    // was seen.
    ++fightLightShown;
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayMessengerTypeSound(MessengerType::Popup);
    // Restarting matters beyond the animation: FightLightSequence begins its tones when it is
    // enabled, so a lights object left active would stay silent.
    Restart(GamePlay_FightLight);
}

void GamePlayCanvasManager::Open_GamePlay_DebaFailed() {
    ++debaFailedShown;
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayMessengerTypeSound(MessengerType::Error);
    Restart(GamePlay_DebaFailedUI);
}

void GamePlayCanvasManager::Open_GamePlay_ChallengeMessenger() {
    Restart(GamePlay_Challenge_Messenger);
    const GameController* game = GameController::Instance;
    if (!game) return;
    const MissionItem& mission = game->missionItem();
    // The sign is tested before the cast because a negative index would become a huge size_t. With
    // three distances, index 2 is shown, while 3 or -1 leaves the text as it was.
    auto distances = DistanceSO::GetLocalFile();
    if (GamePlay_Challenge_Messenger_DistanceText && distances && mission.distanceIndex >= 0 &&
        size_t(mission.distanceIndex) < distances->distanceItems.size())
        GamePlay_Challenge_Messenger_DistanceText->text =
            FormatFloat(distances->distanceItems[size_t(mission.distanceIndex)].distanceValue) + "m";
    // Any mission type other than RacePointRequest is labelled a battle race with its computer
    // rider's level.
    if (GamePlay_Challenge_Messenger_TargetText)
        GamePlay_Challenge_Messenger_TargetText->text = mission.missionType == MissionType::RacePointRequest
                                                            ? "Wheelie Training"
                                                            : "Battle race (" + mission.getAiLevelLabel() + ")";
}

void GamePlayCanvasManager::Close_GamePlay_BottomMessengerText() { Show(GamePlay_BottomMessenger, false); }

// Online the controller takes over and the buttons are left for OnFightCalled to change. Offline,
// restart and home are hidden first, so the race cannot be left through them during the countdown;
// GameController shows them again at the go.
void GamePlayCanvasManager::OnFightButton() {
    if (IsNetworkRace()) {
        if (NetworkGameController* game = NetworkGameController::Instance) game->Fight();
        return;
    }
    Show(RestartButton, false);
    Show(HomeButton, false);
    if (GameController* game = GameController::Instance) game->Fight();
}

void GamePlayCanvasManager::OnReadyButton() {
    if (NetworkGameController* game = NetworkGameController::Instance) game->Ready();
}

// One flag has opposite effects on the two sides: true gives the master the fight button and takes
// get-ready from the other player, and false undoes both.
void GamePlayCanvasManager::UpdateReadyStatus(bool isReady) {
    if (IsMaster()) {
        Show(FightButton, isReady);
    } else {
        Show(GetReadyButton, !isReady);
    }
}

void GamePlayCanvasManager::OnFightCalled() {
    Close_GamePlay_BottomMessengerText();
    Show(FightButton, false);
}

void GamePlayCanvasManager::Open_GamePlay_WaitForOcDone() { Show(WaitForOcDonePannel, true); }
void GamePlayCanvasManager::Close_GamePlay_WaitForOcDone() { Show(WaitForOcDonePannel, false); }

// Meant to be called again as the time runs down, since it rewrites the whole line; the time is
// shown without decimals, so 7 reads "IN 7 SECOND". Without match information the name is empty.
void GamePlayCanvasManager::Set_GamePlay_WaitForOcDone_Time(float time) {
    if (!WaitForOcDoneLabel) return;
    auto match = InMatchInformationSO::GetLocalFile();
    // The name is the other player's own text: shown as typed inside the message's markup.
    const std::string name = match ? EscapeRichText(match->getOcName()) : std::string();
    WaitForOcDoneLabel->text = "WAIT FOR <b>" + name + "</b> IN " + FormatFixed(time, 0) + " SECOND....";
}

// The online counterpart of OnLocalPlayDoneCalled: the same clearing, but the panel is only told
// to refresh and is passed no result.
void GamePlayCanvasManager::OnNetworkPlayCaculatedRaceResult() {
    Show(InOutUI, false);
    isPlaying = false;
    Close_All_GamePlayMessenger();
    HideStartButtons();
    Show(NetworkPlayEndingPannel, true);
    NetworkPlayEndingUI* panel = NetworkPlayEndingPannel ? NetworkPlayEndingPannel->GetComponent<NetworkPlayEndingUI>() : nullptr;
    if (panel) {
        panel->RefreshUI();
    } else {
        Log::Error("GamePlayCanvasManager: no online result panel; the stake is not settled");
    }
}

// The gift hangs on the callback, so without an ad manager there is neither an ad nor medals.
void GamePlayCanvasManager::ShowLocalPlayAd() {
    if (AdManager* ads = AdManager::Instance) ads->Show_LocalPlay_InterstitialAd([this] { OnLocalPlayAdShowed(); });
}

// The amount is drawn once and used for both the payment and the message, so the two agree.
// Without settings or save data nothing is paid or shown; without a message box the medals are
// still added.
void GamePlayCanvasManager::OnLocalPlayAdShowed() {
    auto settings = AdManagerSettingSO::GetLocalFile();
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!settings || !saves) return;
    const int medals = settings->GetRandomMedalGift();
    saves->AddMedal(medals);
    if (MessengerManager* boxes = MessengerManager::Instance)
        boxes->Open_SingleOk_UImessenger(MessengerType::Congratulations, "THANK YOU SO MUCH!",
                                         "You have watched an advertisenment of our. \n Sending you <b>" +
                                             std::to_string(medals) + " medal</b> as a gift!");
}

void GamePlayCanvasManager::OnRestartButton() {
    ShowLocalPlayAd();
    Close_All_GamePlayMessenger();
    // The match is changed before the race is entered again, because RefreshGamePlay copies the
    // mission from it. A battle race draws a new mission, a training run repeats its own, and both
    // get a new time of day.
    if (auto match = InMatchInformationSO::GetLocalFile()) {
        if (match->missionType == MissionType::BattleRace) match->setRandomMissionItem();
        match->SetRandomDaytime();
    }
    // The whole entry again, through the main-state machine when there is one.
    if (CanvasManager* canvas = CanvasManager::Instance) {
        canvas->SetMainState_To_GamePlay();
    } else {
        // Without a main-state machine the entry is started directly, with the same transition
        // delay.
        RefreshMainState();
    }
}

// Clears the race at once, other players' objects included, as keepOthersObjects is left false.
// The menu is opened only if a state change is allowed and it is not already the current state.
void GamePlayCanvasManager::OnHomeButton() {
    ShowLocalPlayAd();
    Close_All_GamePlayMessenger();
    DestroyAllGameplayObject();
    CanvasManager* canvas = CanvasManager::Instance;
    if (canvas && canvas->isCanChangeMainState && canvas->mainState != MainState::PlayState) canvas->SetMainState_To_Play();
}

// Calling this again for a message still on screen replays its appearance;
// Set_GamePlay_TopMessengerText changes the words alone, with no sound or animation.
void GamePlayCanvasManager::Open_GamePlay_TopMessenger(MessengerType messengerType, const std::string& messengerText) {
    Restart(GamePlay_TopMessenger);
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayMessengerTypeSound(messengerType);
    Set_GamePlay_TopMessengerText(messengerText);
}

void GamePlayCanvasManager::Set_GamePlay_TopMessengerText(const std::string& messengerText) {
    if (GamePlay_TopMessengerText) GamePlay_TopMessengerText->text = messengerText;
}

void GamePlayCanvasManager::Close_GamePlay_TopMessenger() {
    Animator* animator = GamePlay_TopMessenger ? GamePlay_TopMessenger->GetComponent<Animator>() : nullptr;
    // Without its closing animation the message simply goes.
    if (animator && animator->HasState(kTopMessengerCloseState)) {
        // The object is not deactivated here; this path only starts the closing state.
        animator->Play(kTopMessengerCloseState);
    } else {
        Show(GamePlay_TopMessenger, false);
    }
}

void GamePlayCanvasManager::Open_GamePlay_BottomMessengerText(MessengerType messengerType, const std::string& messengerText) {
    Restart(GamePlay_BottomMessenger);
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayMessengerTypeSound(messengerType);
    if (GamePlay_BottomMessengerText) GamePlay_BottomMessengerText->text = messengerText;
}

// Each widget is optional and updated on its own. The slider is set without notifying, so its
// change listeners do not take the update for player input. The scale has one decimal: 1.5 reads
// "x1.5" and 2 reads "x2.0".
void GamePlayCanvasManager::Set_GamePlay_WheelieComboUI(int count, float lifeValue, float scaleValue) {
    if (GamePlay_ComboCountText) GamePlay_ComboCountText->text = std::to_string(count);
    if (GamePlay_ComboLifeSlider) GamePlay_ComboLifeSlider->SetValueWithoutNotify(lifeValue);
    if (GamePlay_ComboScaleWheeliePointText) GamePlay_ComboScaleWheeliePointText->text = "x" + FormatFixed(scaleValue, 1);
}
void GamePlayCanvasManager::Open_GamePlay_WheelieCombo() { Show(GamePlay_WheeelieComboPannel, true); }
void GamePlayCanvasManager::Close_GamePlay_WheelieCombo() { Show(GamePlay_WheeelieComboPannel, false); }

RL_REGISTER_COMPONENT(GamePlayCanvasManager)

}  // namespace rl

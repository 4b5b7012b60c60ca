#pragma once
// The race screen: prepares every race (clears the previous one, spawns the chosen track,
// hands over to the race controller), owns the race buttons and in-race messages, and shows
// the result panel. Everything a race creates lives under gameplaySpawnTransform.
#include <string>

#include "frontend/MainStateEntry.h"
#include "frontend/MessengerType.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "online/NetworkRaceScreen.h"
#include "platform/net/RoomCallbacks.h"
#include "race/WheelieComboView.h"

namespace rl {

class GameObject;
class LocalPlayEndingUI;
class Slider;
class Text;
class RoomClient;
class Transform;
class TrackItemSetting;

class GamePlayCanvasManager : public Component, public SceneInstance<GamePlayCanvasManager>, public WheelieComboView,
                              public MainStateEntry, public NetworkRaceScreen, public RoomCallbacks {
    RL_COMPONENT(GamePlayCanvasManager)
public:
    static constexpr const char* kTopMessengerCloseState = "Base Layer.InGame Top Messenger Close UI";

    float TranssisionSlideFXsoundDelayTime = 0.f;
    float OpenStateDelayTimes = 0.f;
    GameObject* InOutUI = nullptr;
    GameObject* trackObject = nullptr;
    Transform* _gameplaySpawnTransform = nullptr;
    GameObject* GetReadyButton = nullptr;
    GameObject* FightButton = nullptr;
    GameObject* RestartButton = nullptr;
    GameObject* HomeButton = nullptr;
    GameObject* ExitButton = nullptr;
    GameObject* GamePlay_TopMessenger = nullptr;
    Text* GamePlay_TopMessengerText = nullptr;
    GameObject* GamePlay_BottomMessenger = nullptr;
    Text* GamePlay_BottomMessengerText = nullptr;
    GameObject* GamePlay_Challenge_Messenger = nullptr;
    Text* GamePlay_Challenge_Messenger_DistanceText = nullptr;
    Text* GamePlay_Challenge_Messenger_TargetText = nullptr;
    GameObject* GamePlay_FightLight = nullptr;
    GameObject* GamePlay_DebaFailedUI = nullptr;
    GameObject* WaitForOcDonePannel = nullptr;
    Text* WaitForOcDoneLabel = nullptr;
    GameObject* GamePlay_WheeelieComboPannel = nullptr;
    Slider* GamePlay_ComboLifeSlider = nullptr;
    Text* GamePlay_ComboCountText = nullptr;
    Text* GamePlay_ComboScaleWheeliePointText = nullptr;
    GameObject* LocalPlayEndingPannel = nullptr;
    GameObject* NetworkPlayEndingPannel = nullptr;
    bool isPlaying = false;

    Transform* gameplaySpawnTransform() const { return _gameplaySpawnTransform ? _gameplaySpawnTransform : &transform(); }
    TrackItemSetting* currentTrack() const;

    // Wires the race buttons to their handlers.
    void Start() override;
    // The room service's leave and disconnect reach the race screen (GamePlayCanvasManagerRoom.cpp).
    void Awake() override;
    void OnDestroy() override;
    // While the race plays, the speedometer follows the own bike.
    void LateUpdate() override;

    void RefreshMainState() override;
    void RefreshUI();
    // `keepOthersObjects`: what the other online player has already made for this race stays
    // (on a slow link its rider can come before this screen opens, and would not come again).
    void DestroyAllGameplayObject(bool keepOthersObjects = false);
    void SpawnTrack();

    void OnReadyToPlayCalled() override;
    // The line under FIGHT: what to do on the line with the player's gearbox.
    void SetFightCaption();
    void OnLocalPlayDoneCalled();
    void Close_All_GamePlayMessenger() override;
    void Open_GamePlay_FightLight() override;
    void Open_GamePlay_DebaFailed() override;
    void Open_GamePlay_ChallengeMessenger();
    void Close_GamePlay_BottomMessengerText() override;
    // Top and bottom messages: shown again from the start, with the sound of their kind.
    void Open_GamePlay_TopMessenger(MessengerType messengerType, const std::string& messengerText) override;
    void Set_GamePlay_TopMessengerText(const std::string& messengerText);
    void Close_GamePlay_TopMessenger();
    void Open_GamePlay_BottomMessengerText(MessengerType messengerType, const std::string& messengerText) override;

    // The online race (NetworkRaceScreen).
    void UpdateReadyStatus(bool isReady) override;
    void OnFightCalled() override;
    void Open_GamePlay_WaitForOcDone() override;
    void Close_GamePlay_WaitForOcDone();
    void Set_GamePlay_WaitForOcDone_Time(float time) override;
    void OnNetworkPlayCaculatedRaceResult() override;

    void OnFightButton();
    // The online opponent's get-ready button.
    void OnReadyButton();
    void OnRestartButton();
    void OnHomeButton();
    // Online: the exit button asks, then leaves the room service; once the result is shown
    // it takes the player back to the room instead (OnExitGameButton).
    void OnExitButton();
    void OnExitGameButton();

    // RoomCallbacks (online race only)
    void OnDisconnected(DisconnectCause cause) override;
    void OnPlayerLeftRoom(const NetPlayer& player) override;
    // The local-race ad was shown: a medal gift and its thank-you.
    void OnLocalPlayAdShowed();

    // Wheelie combo panel.
    void Set_GamePlay_WheelieComboUI(int count, float lifeValue, float scaleValue) override;
    void Open_GamePlay_WheelieCombo() override;
    void Close_GamePlay_WheelieCombo() override;

    // Counters of what the screen was asked to show, for tools and tests of the race logic.
    int debaFailedShown = 0;
    int fightLightShown = 0;

    template <class V>
    void Fields(V& v) {
        v("TranssisionSlideFXsoundDelayTime", TranssisionSlideFXsoundDelayTime);
        v("OpenStateDelayTimes", OpenStateDelayTimes);
        v("InOutUI", InOutUI);
        v("_gameplaySpawnTransform", _gameplaySpawnTransform);
        v("GetReadyButton", GetReadyButton);
        v("FightButton", FightButton);
        v("RestartButton", RestartButton);
        v("HomeButton", HomeButton);
        v("ExitButton", ExitButton);
        v("GamePlay_TopMessenger", GamePlay_TopMessenger);
        v("GamePlay_TopMessengerText", GamePlay_TopMessengerText);
        v("GamePlay_BottomMessenger", GamePlay_BottomMessenger);
        v("GamePlay_BottomMessengerText", GamePlay_BottomMessengerText);
        v("GamePlay_Challenge_Messenger", GamePlay_Challenge_Messenger);
        v("GamePlay_Challenge_Messenger_DistanceText", GamePlay_Challenge_Messenger_DistanceText);
        v("GamePlay_Challenge_Messenger_TargetText", GamePlay_Challenge_Messenger_TargetText);
        v("GamePlay_FightLight", GamePlay_FightLight);
        v("GamePlay_DebaFailedUI", GamePlay_DebaFailedUI);
        v("WaitForOcDonePannel", WaitForOcDonePannel);
        v("WaitForOcDoneLabel", WaitForOcDoneLabel);
        v("GamePlay_WheeelieComboPannel", GamePlay_WheeelieComboPannel);
        v("GamePlay_ComboLifeSlider", GamePlay_ComboLifeSlider);
        v("GamePlay_ComboCountText", GamePlay_ComboCountText);
        v("GamePlay_ComboScaleWheeliePointText", GamePlay_ComboScaleWheeliePointText);
        v("LocalPlayEndingPannel", LocalPlayEndingPannel);
        v("NetworkPlayEndingPannel", NetworkPlayEndingPannel);
    }

private:
    RoomClient* roomListening_ = nullptr;
    bool isLeavingByChoice_ = false;  // the player's own exit: no lost-connection box
    // Restart and home offer the local-race ad; the ad manager decides whether one is due.
    void ShowLocalPlayAd();
    void HideStartButtons();
};

}  // namespace rl

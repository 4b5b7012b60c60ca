#pragma once
// The in-room screen (InRoomState): both players' cards from their published snapshots, the
// master's distance and bet, the opponent's ready, the master's start (the stake is taken
// from both on the start call), kick and leave. Everything both clients agree on is a room
// property, applied only when the room reports it, so the two screens always show the same.
#include <cstdint>
#include <string>

#include "frontend/MainStateEntry.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/net/RoomCallbacks.h"

namespace rl {

class ChangeBetsPanelManager;
class ChangeDistancePannelManager;
class GameObject;
class InRoomPlayerShowingInformations;
class NetworkView;
class RoomClient;
class Text;

class InRoomMainStateController : public Component,
                                  public SceneInstance<InRoomMainStateController>,
                                  public MainStateEntry,
                                  public RoomCallbacks {
    RL_COMPONENT(InRoomMainStateController)
public:
    // Room property keys of the online game.
    static constexpr const char* kMasterPackageKey = "Master_NetworkPackageData";
    static constexpr const char* kOcPackageKey = "Oc_NetworkPackageData";
    static constexpr const char* kInRoomReadyKey = "InRoom_IsOcReady";
    static constexpr const char* kInGameReadyKey = "InGame_IsOcReady";
    static constexpr const char* kTrackIndexKey = "TrackIndex";
    static constexpr const char* kDaytimeKey = "DaytimeValue";
    static constexpr const char* kDistanceIndexKey = "DistanceIndex";
    static constexpr const char* kBetsKey = "Bets";
    // Remote calls on this screen's scene view.
    static constexpr const char* kStartMatchCall = "ReceiveStartMatchSignal";
    static constexpr const char* kKickCall = "ReceiveKickSignal";
    // The view id the scene gives this object's NetworkView; revline-bot speaks to it too.
    static constexpr int kSceneViewId = 5;

    GameObject* ContentPanel = nullptr;
    float TranssisionSlideFXsoundDelayTime = 0.f;
    float ThemeMusicTurnOnDelayTime = 0.f;
    float OpenStateDelayTimes = 0.f;
    InRoomPlayerShowingInformations* masterShowingInformations = nullptr;
    InRoomPlayerShowingInformations* ocShowingInformation = nullptr;
    GameObject* ChangeDistancePanel = nullptr;
    Text* trackDistanceLabel = nullptr;
    GameObject* ChangeBetPanel = nullptr;
    Text* betValueText = nullptr;
    Text* HeaderLabelText = nullptr;
    GameObject* KickButton = nullptr;
    GameObject* StartRaceButton = nullptr;
    GameObject* ReadyButton = nullptr;
    Text* RoomMessenger = nullptr;
    GameObject* ReadyTick = nullptr;
    GameObject* RoomChatPannelUI = nullptr;
    GameObject* ExitRoomButton = nullptr;
    GameObject* ChangeDistanceButton = nullptr;
    GameObject* ChangeBetButton = nullptr;
    bool isFriendRoom = false;  // not used
    bool isKeepPlaying = false;  // not used

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void RefreshMainState() override;
    void RefreshUI();
    void OnReadyButton();
    void OnStartRaceButton();
    void OnKickButton();
    void OnChangeDistanceButton();
    void OnChangeDistance(int distanceIndex);
    void CloseChangeDistancePanel();
    void OnChangeBetButton();
    void OnChangeBet(int betValue);
    void CloseChangeBetPannel();
    void OnExitRoomButton();
    void OnReceivedRoomMessage(const std::string& messJson);

    // Remote call receivers.
    void ReceiveStartMatchSignal();
    void ReceiveKickSignal();

    // Re-applies the whole reported property set to the screen and the match information.
    void ApplyRoomProperties();

    bool isProactiveDisconnect() const { return isProactiveDisconnect_; }

    // RoomCallbacks
    void OnRoomPropertiesUpdate(const PropertyTable& changed) override;
    void OnPlayerEnteredRoom(const NetPlayer& player) override;
    void OnPlayerLeftRoom(const NetPlayer& player) override;
    void OnLeftRoom() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnRequestRefused(const std::string& request, const std::string& cause) override;

    template <class V>
    void Fields(V& v) {
        v("ContentPanel", ContentPanel);
        v("TranssisionSlideFXsoundDelayTime", TranssisionSlideFXsoundDelayTime);
        v("ThemeMusicTurnOnDelayTime", ThemeMusicTurnOnDelayTime);
        v("OpenStateDelayTimes", OpenStateDelayTimes);
        v("masterShowingInformations", masterShowingInformations);
        v("ocShowingInformation", ocShowingInformation);
        v("ChangeDistancePanel", ChangeDistancePanel);
        v("trackDistanceLabel", trackDistanceLabel);
        v("ChangeBetPanel", ChangeBetPanel);
        v("betValueText", betValueText);
        v("HeaderLabelText", HeaderLabelText);
        v("KickButton", KickButton);
        v("StartRaceButton", StartRaceButton);
        v("ReadyButton", ReadyButton);
        v("RoomMessenger", RoomMessenger);
        v("ReadyTick", ReadyTick);
        v("RoomChatPannelUI", RoomChatPannelUI);
        v("ExitRoomButton", ExitRoomButton);
        v("ChangeDistanceButton", ChangeDistanceButton);
        v("ChangeBetButton", ChangeBetButton);
        v("isFriendRoom", isFriendRoom);
        v("isKeepPlaying", isKeepPlaying);
    }

private:
    RoomClient* room() const;
    bool isMaster() const;
    bool InRoomState() const;
    void LeaveAction();
    void ApplyPackage(const char* key, bool isMasterCard);

    bool isProactiveDisconnect_ = false;
    NetworkView* view_ = nullptr;
    RoomClient* listening_ = nullptr;
};

}  // namespace rl

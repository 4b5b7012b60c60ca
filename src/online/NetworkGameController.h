#pragma once
// Runs one online race between the two players of a room. Each client runs its own: it
// creates its own rider through the room, waits for the opponent's get-ready (a room
// property), counts down on the master's fight call, tells the other client when its rider
// finished (the RaceResult as JSON), gives the slower rider a time limit, and decides its
// own win from the two results.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/net/RoomCallbacks.h"
#include "race/GameController.h"
#include "race/GameControllerSettingSO.h"
#include "race/RaceResult.h"

namespace rl {

class NetworkRaceScreen;
class NetworkView;
class RoomClient;
class TrackItemSetting;

class NetworkGameController : public Component, public SceneInstance<NetworkGameController>, public RoomCallbacks {
    RL_COMPONENT(NetworkGameController)
public:
    static constexpr const char* kRiderTemplate = "Game Play Object/Network Player Object";
    static constexpr const char* kReadyProperty = "InGame_IsOcReady";
    static constexpr const char* kFightCall = "OnReceiveFightSignal";
    static constexpr const char* kDoneCall = "OnReceivedDoneSignal";
    // A finish report longer than this is not a RaceResult.
    static constexpr size_t kMaxResultJson = 512;

    TrackItemSetting* trackItemSetting = nullptr;  // set by the race screen when it spawns the track
    bool is_OcLeftRoom = false;                    // set by the race screen
    float network_RemainingTime = 0.f;
    GameControllerState gameControllerState = GameControllerState::OutGameplay;
    std::shared_ptr<GameControllerSettingSO> GCsettingSO;
    // The screen spoken to; none: the scene's GamePlayCanvasManager.
    NetworkRaceScreen* raceScreen = nullptr;
    // Seconds of the wall clock. The time limits after the first finish are counted on it, not
    // in frames: the other player lives in real time, however fast this device's frames come.
    // Tools and tests that run their own clock put theirs here.
    std::function<double()> wallClock;

    const RaceResult& mine_RaceResult() const { return _mine_RaceResult; }
    const RaceResult& oc_RaceResult() const { return _oc_RaceResult; }
    bool mineIsDone() const { return mine_isDone; }
    bool ocIsDone() const { return oc_isDone; }
    bool networkIsTimeUp() const { return network_isTimeUp; }
    bool resultCalculated() const { return resultCalculated_; }
    // Both riders crossed the line with the same time: nobody wins, each stake goes back.
    bool raceIsDraw() const { return isDraw_; }
    // The other player left before the fight call: nobody rode, the one who stayed wins.
    bool wonByWalkover() const { return walkover_; }
    // True once per race after the verdict: the result panel pays a win only then, however
    // often it is shown.
    bool SettleOnce();
    // The fight call has arrived and the countdown runs (or has run) in this race.
    bool countdownStarted() const { return countdownStarted_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The race screen, after spawning the track.
    void RefreshGamePlay();
    // The opponent's get-ready button.
    void Ready();
    // The master's fight button: the countdown on both clients.
    void Fight();
    // Remote call, relayed by the server to both clients.
    void OnReceiveFightSignal();
    // The own rider crossed the finish line.
    void OnNetworkPlayDone(RaceResult raceResult);
    // Remote call from the other client: its rider finished.
    void OnReceivedDoneSignal(const std::string& raceResultJson);
    // The race screen cleared the race.
    void SetOutGameplay();
    // The other player left the room. Before the fight call there is no race left to ride:
    // the stakes are taken, so the one who stayed wins at once.
    void OnOcLeftRoom();
    // A notice in the room's chat ("has crossed the finish line!"); goes through
    // sendRoomNotification, which the room chat wires.
    void SendRoomNotification(const std::string& text);
    std::function<void(const std::string&)> sendRoomNotification;

    // RoomCallbacks
    void OnRoomPropertiesUpdate(const PropertyTable& changed) override;
    // The other player left: is_OcLeftRoom, and before the fight the race ends (OnOcLeftRoom).
    void OnPlayerLeftRoom(const NetPlayer& player) override;
    // The server's answer behind the own finish: the pong says it passed, a refused call that
    // the referee turned it down.
    void OnPong(uint32_t token) override;
    void OnRequestRefused(const std::string& request, const std::string& cause) override;
    // The own finish was turned down by the server: it never reached the other player, who
    // wins by it, so this side counts the race as lost.
    bool finishRefused() const { return finishRefused_; }
    // How long the verdict waits for the server's word on the own finish before it goes on
    // without (a server that says nothing has gone, and the room's loss takes over).
    static constexpr double kFinishAnswerSeconds = 5.0;

    template <class V>
    void Fields(V& v) {
        v("trackItemSetting", trackItemSetting);
        v("gameControllerState", gameControllerState);
    }

    // The room client's count of rating changes when this race began: a later one is this race's.
    uint32_t ratingUpdatesAtStart = 0;
    RoomClient* room() const;

private:
    NetworkRaceScreen* screen() const;
    bool isMaster() const;
    bool InGamePlayState() const;
    void ApplyReadyProperty();
    void NetworkPlay_CaculateResult();
    Routine DemNguoc(float seconds);
    Routine OpenWatingTime();
    Routine OpenTimeRemaining();
    Routine AwaitFinishAnswer(double until);
    void FinishAnswered(bool refused);
    // One second of the wall clock, frame by frame.
    Routine WaitOneWallSecond();
    double WallSeconds() const;

    RaceResult _mine_RaceResult;
    bool mine_isDone = false;
    RaceResult _oc_RaceResult;
    bool oc_isDone = false;
    bool network_isTimeUp = false;
    bool resultCalculated_ = false;
    bool countdownStarted_ = false;
    bool settled_ = false;
    bool isDraw_ = false;
    bool walkover_ = false;
    // The own finish went out and the server has not answered for it yet: the verdict waits.
    bool finishUnanswered_ = false;
    bool verdictWaits_ = false;
    bool finishRefused_ = false;
    uint32_t finishPing_ = 0;
    NetworkView* view_ = nullptr;
    RoomClient* listening_ = nullptr;
};

}  // namespace rl

/*
 * Runs an online race between two players, from spawning the own rider to the verdict, which each
 * client works out for itself. RefreshGamePlay resets the race, the ready flag travels as a room
 * property, and the fight call starts the countdown on both sides. Whoever finishes first starts a
 * wait for the other, either OpenWatingTime or OpenTimeRemaining. Both waits, a walkover and the
 * server's answer to the own finish lead into NetworkPlay_CaculateResult, which gives one verdict
 * per race. The flags shared by these paths are cleared in RefreshGamePlay, so it has to run
 * before each race.
 */
#include "online/NetworkGameController.h"

#include <chrono>
#include <cmath>

#include "economy/InMatchInformationSO.h"
#include "frontend/CanvasManager.h"
#include "online/NetworkPlayerController.h"
#include "online/NetworkRaceScreen.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/net/NetChecks.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomServicePump.h"
#include "race/GamePlayCanvasManager.h"
#include "race/TrackItemSetting.h"
#include "race/replay/RaceTape.h"

namespace rl {
namespace {

bool LocalIsMaster() {
    auto match = InMatchInformationSO::GetLocalFile();
    return match && match->isMaster;
}

// A result from the other client: its numbers must be real ones. Anything else counts as a
// result that never arrived (the defaults).
bool Plausible(const RaceResult& r) {
    return std::isfinite(r.time) && std::isfinite(r.speed) && std::isfinite(r.RacePoint) && r.time >= 0.f &&
           r.speed >= 0.f && r.RacePoint >= 0.f;
}

}  // namespace

void NetworkGameController::Awake() {
    gameControllerState = GameControllerState::OutGameplay;
    GCsettingSO = GameControllerSettingSO::GetLocalFile();
}

void NetworkGameController::Start() {
    view_ = GetComponent<NetworkView>();
    if (!view_) {
        Log::Error("NetworkGameController: no NetworkView on '" + name() + "'; the online race cannot run");
        return;
    }
    // The fight call comes from the master only (the server relays it to both); the done
    // call from the other player only.
    view_->RegisterRemoteCall(kFightCall, [this](const StreamValues&, const NetPlayer& sender) {
        if (!sender.isMasterClient) {
            Log::Error("NetworkGameController: a fight call from a player who is not the master is ignored");
            return;
        }
        OnReceiveFightSignal();
    });
    view_->RegisterRemoteCall(kDoneCall, [this](const StreamValues& args, const NetPlayer& sender) {
        // std::get_if returns null when the argument holds another type, so a malformed call ends
        // in the error below instead of an exception.
        const std::string* json = args.size() == 1 ? std::get_if<std::string>(&args[0]) : nullptr;
        if (sender.isLocal || !json) {
            Log::Error("NetworkGameController: a finish report not from the other player, or without its result, is ignored");
            return;
        }
        OnReceivedDoneSignal(*json);
    });
    if (RoomServicePump* pump = scene().FindSystem<RoomServicePump>()) {
        listening_ = &pump->client();
        listening_->AddCallbackTarget(this);
    }
}

void NetworkGameController::OnDestroy() {
    // The pump (and its client) may already be gone when the scene ends.
    if (RoomServicePump* pump = scene().FindSystem<RoomServicePump>(); pump && listening_ == &pump->client())
        listening_->RemoveCallbackTarget(this);
    listening_ = nullptr;
}

NetworkRaceScreen* NetworkGameController::screen() const {
    if (raceScreen) return raceScreen;
    // The cast gives null when there is no canvas manager or it is another kind of screen, which
    // is why callers test the result.
    return dynamic_cast<NetworkRaceScreen*>(GamePlayCanvasManager::Instance);
}

RoomClient* NetworkGameController::room() const {
    RoomServicePump* pump = const_cast<Scene&>(scene()).FindSystem<RoomServicePump>();
    return pump ? &pump->client() : nullptr;
}

bool NetworkGameController::isMaster() const { return LocalIsMaster(); }

bool NetworkGameController::InGamePlayState() const {
    if (const CanvasManager* canvas = CanvasManager::Instance) return canvas->mainState == MainState::GamePlayState;
    // A race scene without the menus: the race itself is the gameplay state.
    return gameControllerState != GameControllerState::OutGameplay;
}

// Sets up a new race. The state stays at Initialize until the rider exists and only then becomes
// ReadyToPlay, the one state in which OnReceiveFightSignal accepts a fight call.
void NetworkGameController::RefreshGamePlay() {
    gameControllerState = GameControllerState::Initialize;
    RaceTape::In(scene()).OnRaceSetUp(RecordedRaceKind::Online);
    if (NetworkRaceScreen* s = screen()) s->Close_All_GamePlayMessenger();
    // Countdowns of an earlier race have to stop before the flags are reset; with
    // resultCalculated_ false again, a surviving loop would keep counting down the new race's
    // time.
    StopAllRoutines();

    _mine_RaceResult = RaceResult{};
    _oc_RaceResult = RaceResult{};
    mine_isDone = oc_isDone = is_OcLeftRoom = network_isTimeUp = false;
    resultCalculated_ = countdownStarted_ = settled_ = isDraw_ = walkover_ = false;
    finishUnanswered_ = verdictWaits_ = finishRefused_ = false;
    network_RemainingTime = float(GCsettingSO ? GCsettingSO->NetworkRaceTimeRemaining : 10);
    // Keeps the client's update count from before the race, so that a later count can be compared
    // with it.
    if (const RoomClient* client = room()) ratingUpdatesAtStart = client->ratingUpdates();

    const Transform* spawn = nullptr;
    // Each client spawns just its own rider, so the master and the other player choose different
    // start points and don't land on top of each other.
    if (trackItemSetting) spawn = isMaster() ? trackItemSetting->MasterSpawnTransform : trackItemSetting->OcSpawnTransform;
    const Vec3 position = spawn ? spawn->position() : Vec3{0.f};
    RoomServicePump* pump = scene().FindSystem<RoomServicePump>();
    // The rider is created through the pump, not the scene, so that it exists in the room. The
    // call is given an identity rotation; the spawn point's rotation is applied right after.
    GameObject* rider = pump ? pump->Instantiate(kRiderTemplate, position, IdentityQuat()) : nullptr;
    if (!rider) {
        Log::Error("NetworkGameController: the own rider could not be created in the room");
    } else if (spawn) {
        rider->transform().setPosition(spawn->position());
        rider->transform().setRotation(spawn->rotation());
    }

    gameControllerState = GameControllerState::ReadyToPlay;
    if (NetworkRaceScreen* s = screen()) s->OnReadyToPlayCalled();
    // Property updates are ignored while out of gameplay, so a flag set before this point has to
    // be read here once.
    ApplyReadyProperty();
    // Gone while the race screen was opening: the stakes are taken all the same.
    if (RoomClient* client = room(); client && client->InRoom() && client->players().size() < 2) OnOcLeftRoom();
}

void NetworkGameController::OnRoomPropertiesUpdate(const PropertyTable&) {
    if (!InGamePlayState() || gameControllerState == GameControllerState::OutGameplay) return;
    ApplyReadyProperty();
}

void NetworkGameController::OnPlayerLeftRoom(const NetPlayer&) {
    if (InGamePlayState() && gameControllerState != GameControllerState::OutGameplay) OnOcLeftRoom();
}

void NetworkGameController::ApplyReadyProperty() {
    // After the verdict the race buttons have nothing left to start; the master back in the
    // room resets the flag, which must not bring the get-ready button back over the result.
    if (resultCalculated_) return;
    // Reads the room's current value instead of the table passed to the callback, so the same code
    // serves the setup call and later updates. A property that was never set leaves the screen as
    // it is.
    RoomClient* client = room();
    const PropertyValue* value = client ? client->RoomProperty(kReadyProperty) : nullptr;
    if (!value) return;
    const bool* flag = std::get_if<bool>(value);
    if (!flag) {
        Log::Error(std::string("NetworkGameController: room property ") + kReadyProperty + " is not a flag; ignored");
        return;
    }
    const bool ready = *flag;
    Log::Info("INGAME - Update Room Properties");
    NetworkRaceScreen* s = screen();
    if (s) s->UpdateReadyStatus(ready);
    // Once the countdown runs the banners have done their work.
    if (s && !countdownStarted_) {
        if (isMaster()) {
            if (ready) s->Close_GamePlay_BottomMessengerText();
            else s->Open_GamePlay_BottomMessengerText(MessengerType::Popup, "WAIT FOR CLIENT READY");
        } else {
            if (ready) s->Open_GamePlay_BottomMessengerText(MessengerType::Popup, "WAIT FOR MASTER START RACE");
            else s->Close_GamePlay_BottomMessengerText();
        }
    }
    Log::Info(std::string("INGAME: OC READY:    ") + (ready ? "True" : "False"));
}

// Only sets the shared property. The banners and the ready status change when ApplyReadyProperty
// reads the flag, not here.
void NetworkGameController::Ready() {
    RoomClient* client = room();
    if (!client || !client->InRoom()) {
        Log::Error("NetworkGameController: get-ready outside a room");
        return;
    }
    client->SetCustomProperties({{kReadyProperty, true}});
}

void NetworkGameController::Fight() {
    // Sent to all by way of the server, so the master's own countdown also starts from the
    // received call in OnReceiveFightSignal and not at the button press.
    if (!view_ || !view_->RPC(kFightCall, RpcTarget::AllViaServer)) {
        Log::Error("NetworkGameController: the fight call could not be sent");
        return;
    }
    if (NetworkRaceScreen* s = screen()) s->OnFightCalled();
}

void NetworkGameController::OnReceiveFightSignal() {
    // One countdown per race: a repeated call would start the clock twice.
    if (gameControllerState != GameControllerState::ReadyToPlay || countdownStarted_) return;
    countdownStarted_ = true;
    if (RaceTape* tape = RaceTape::Instance) tape->OnFight();
    if (NetworkRaceScreen* s = screen()) {
        s->Close_GamePlay_BottomMessengerText();
        s->Open_GamePlay_FightLight();
    }
    StartRoutine(DemNguoc(GCsettingSO ? GCsettingSO->DemNguocSecond : 3.f));
}

Routine NetworkGameController::DemNguoc(float seconds) {
    co_await WaitForSeconds{seconds};
    // The state moves to Fight only after the wait. Until then countdownStarted_ alone marks the
    // race as begun, which is why a repeated fight call and a leaving opponent are checked against
    // that flag.
    gameControllerState = GameControllerState::Fight;
    if (NetworkPlayerController* mine = NetworkPlayerController::MineInstance()) mine->DebaSignal = true;
}

void NetworkGameController::SendRoomNotification(const std::string& text) {
    if (sendRoomNotification) sendRoomNotification(text);
}

void NetworkGameController::OnNetworkPlayDone(RaceResult raceResult) {
    SendRoomNotification("has crossed the finish line!");
    // mine_isDone also makes a second finish harmless: the first result stands and is sent once.
    if (network_isTimeUp || mine_isDone) return;  // a finish after the time ran out does not count
    _mine_RaceResult = raceResult;
    _mine_RaceResult.isTimeUp = false;
    mine_isDone = true;

    RaceResult sent = _mine_RaceResult;
    // The verdict isn't known yet, so the copy that is sent claims no win; the receiver works out
    // its own.
    sent.isWin = false;
    if (!view_ || !view_->RPC(kDoneCall, RpcTarget::Others, {sent.ToJson()})) {
        Log::Error("NetworkGameController: the finish could not be sent to the other player");
    } else if (RoomClient* client = room()) {
        // The server's referee may turn the finish down, and then the other player never hears
        // of it and wins by it. A ping behind the call comes back after the server has dealt
        // with the call, so its pong (or the refusal before it) settles which it was: until
        // then no verdict, or both players could count themselves winners.
        static uint32_t nextPing = 0x52460000u;
        // The counter is static, so tokens keep rising from race to race and a late pong of an
        // earlier race cannot match this one.
        finishPing_ = ++nextPing;
        // The verdict is held back only if the ping went out. Otherwise no pong could come, and
        // the result is judged without waiting.
        if (client->Ping(finishPing_)) {
            finishUnanswered_ = true;
            StartRoutine(AwaitFinishAnswer(WallSeconds() + kFinishAnswerSeconds));
        }
    }

    // With both results in, nothing is left to wait for. The call may still postpone the verdict
    // until the server has answered the finish.
    if (oc_isDone) {
        NetworkPlay_CaculateResult();
        return;
    }
    if (NetworkRaceScreen* s = screen()) s->Open_GamePlay_WaitForOcDone();
    StartRoutine(OpenWatingTime());
}

// Runs on the client that finished first. It counts network_RemainingTime down in one-second steps
// and ends when the other rider finishes, leaves, or runs out of time. From 10, the tenth step
// reaches 0 and sets network_isTimeUp. OpenTimeRemaining uses the same counter, but only one of
// the two is started in a race, so the time is never counted down twice.
Routine NetworkGameController::OpenWatingTime() {
    while (!resultCalculated_) {
        if (is_OcLeftRoom) break;
        if (NetworkRaceScreen* s = screen()) s->Set_GamePlay_WaitForOcDone_Time(network_RemainingTime);
        co_await WaitOneWallSecond();
        network_RemainingTime -= 1.f;
        if (network_RemainingTime <= 0.f) {
            network_isTimeUp = true;
            break;
        }
        // OnReceivedDoneSignal only stores the other result in this case; this check picks it up
        // at the next step, so the verdict can follow up to about a second later.
        if (oc_isDone) break;
    }
    NetworkPlay_CaculateResult();
}

double NetworkGameController::WallSeconds() const {
    // An assigned wallClock replaces the steady clock for every deadline here, so both must count
    // in seconds. Only differences are used, so the starting point doesn't matter.
    if (wallClock) return wallClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Routine NetworkGameController::WaitOneWallSecond() {
    // The deadline is polled once per frame, so a step can overrun by up to a frame. Each step
    // starts from the current time, and these overruns add up.
    const double until = WallSeconds() + 1.0;
    while (WallSeconds() < until) co_await NextFrame{};
}

void NetworkGameController::OnReceivedDoneSignal(const std::string& raceResultJson) {
    if (gameControllerState == GameControllerState::OutGameplay || oc_isDone) return;  // one finish per race
    // Set before the result is checked: an unreadable or implausible report still counts as a
    // finish and starts the clock, with _oc_RaceResult left at its defaults.
    oc_isDone = true;
    if (!mine_isDone) StartRoutine(OpenTimeRemaining());
    _oc_RaceResult = RaceResult{};
    // The length is tested before parsing, so an oversized text is neither parsed nor written to
    // the log.
    if (raceResultJson.size() > kMaxResultJson) {
        Log::Error("NetworkGameController: the other rider's result is too long; taken as none");
        return;
    }
    // Parsing and the number check are separate steps, because text can be well formed and still
    // hold a negative time.
    std::optional<RaceResult> received = RaceResult::FromJson(raceResultJson);
    if (!received || !Plausible(*received)) {
        Log::Error("NetworkGameController: the other rider's result is not a race result: " + ForLog(raceResultJson));
        return;
    }
    _oc_RaceResult = *received;
}

// Runs on the client still racing after the other has finished. It shows the seconds left and, at
// zero, ends the own race without a finish.
Routine NetworkGameController::OpenTimeRemaining() {
    while (!resultCalculated_) {
        if (NetworkRaceScreen* s = screen())
            s->Open_GamePlay_TopMessenger(MessengerType::Notification,
                                          "The race will stop in " + FormatFixed(network_RemainingTime, 0) + " seconds");
        co_await WaitOneWallSecond();
        network_RemainingTime -= 1.f;
        // Tested before the time: a rider who crosses the line during the last second has a valid
        // finish, and must not be marked as timed out when the counter reaches 0.
        if (mine_isDone) co_return;  // its own finish has calculated the result
        if (network_RemainingTime <= 0.f) {
            if (NetworkPlayerController* mine = NetworkPlayerController::MineInstance())
                mine->playerState = PlayerState::Done;
            // Set before the verdict, so that a finish reported afterwards is turned away by
            // OnNetworkPlayDone.
            network_isTimeUp = true;
            NetworkPlay_CaculateResult();
            co_return;
        }
    }
}

void NetworkGameController::OnPong(uint32_t token) {
    // Only the token sent behind the finish counts; pongs for other pings pass by. No refusal came
    // before it, so the finish is taken as accepted.
    if (finishUnanswered_ && token == finishPing_) FinishAnswered(false);
}

void NetworkGameController::OnRequestRefused(const std::string& request, const std::string& cause) {
    // Refusals matter only between sending the finish and its answer, and only for remote calls.
    if (!finishUnanswered_ || request != "CallRpc") return;
    Log::Error("NetworkGameController: the server turned the finish down (" + cause + "); the race counts as lost");
    FinishAnswered(true);
}

// A time limit for the server's answer. Without it, a lost pong would leave finishUnanswered_ set
// and the verdict waiting for good.
Routine NetworkGameController::AwaitFinishAnswer(double until) {
    while (finishUnanswered_ && WallSeconds() < until) co_await NextFrame{};
    if (finishUnanswered_) {
        Log::Error("NetworkGameController: the server said nothing of the finish; the verdict goes on without");
        FinishAnswered(false);
    }
}

void NetworkGameController::FinishAnswered(bool refused) {
    // Cleared before the verdict is asked for again; otherwise NetworkPlay_CaculateResult would
    // see the finish as unanswered and put itself off once more.
    finishUnanswered_ = false;
    finishRefused_ = refused;
    if (verdictWaits_) {
        verdictWaits_ = false;
        NetworkPlay_CaculateResult();
    }
}

// Reached from several routines and callbacks, so the first call that gets past the wait decides
// and later ones return. A refused finish loses, an own finish is compared by time, a walkover
// wins, and no finish at all is a time-up loss.
void NetworkGameController::NetworkPlay_CaculateResult() {
    if (resultCalculated_) return;
    if (mine_isDone && finishUnanswered_) {
        // Notes that a verdict was asked for; FinishAnswered calls back here once the server's
        // answer or the time limit arrives.
        verdictWaits_ = true;
        return;
    }
    // Also ends the waiting loops, which test this flag at the top of each pass.
    resultCalculated_ = true;
    if (mine_isDone && finishRefused_) {
        _mine_RaceResult.isWin = false;
    } else if (mine_isDone) {
        // The clocks move in whole frames, so equal times do happen: a draw, not two losers.
        isDraw_ = oc_isDone && _mine_RaceResult.time == _oc_RaceResult.time;
        // With no finish from the other rider, the own one wins whatever its time. 12.40 against
        // 12.90 wins; 12.40 against 12.40 gives isWin false and isDraw_ true.
        _mine_RaceResult.isWin = !oc_isDone || _mine_RaceResult.time < _oc_RaceResult.time;
    } else if (walkover_) {
        _mine_RaceResult.isWin = true;
    } else {
        _mine_RaceResult.isTimeUp = true;
        _mine_RaceResult.isWin = false;
    }
    // The draw has to be excluded here, or equal times would make the other rider the winner.
    // After a refused finish isDraw_ is still false, so the other rider gets the win.
    _oc_RaceResult.isWin = !_mine_RaceResult.isWin && !isDraw_;
    Log::Info(std::string("NETWORK RACE: WIN: ") + (_mine_RaceResult.isWin ? "True" : "False") + (isDraw_ ? " (a draw)" : ""));
    if (NetworkRaceScreen* s = screen()) {
        s->Close_All_GamePlayMessenger();
        s->OnNetworkPlayCaculatedRaceResult();
    }
}

// Returns true once per race, and only after the verdict, so a caller can hang one-time work on
// it. RefreshGamePlay makes it available again.
bool NetworkGameController::SettleOnce() {
    if (!resultCalculated_ || settled_) return false;
    settled_ = true;
    return true;
}

void NetworkGameController::OnOcLeftRoom() {
    // Set before the early return on purpose: during a running race OpenWatingTime reads this flag
    // and stops waiting for a rider who is gone.
    is_OcLeftRoom = true;
    // Once the fight call is in, the race runs on: the one who stays wins on crossing the line.
    if (gameControllerState == GameControllerState::OutGameplay || resultCalculated_ || countdownStarted_) return;
    // Marks the win as one without a finish; without this flag the verdict would fall through to
    // the time-up loss.
    walkover_ = true;
    StopAllRoutines();
    NetworkPlay_CaculateResult();
}

void NetworkGameController::SetOutGameplay() {
    // Countdowns stop before the state changes, so DemNguoc cannot set the state back to Fight
    // after the race was left.
    StopAllRoutines();
    gameControllerState = GameControllerState::OutGameplay;
    // The track's spawn points must be assigned again before the next RefreshGamePlay; without
    // them the rider is placed at the origin.
    trackItemSetting = nullptr;
}

RL_REGISTER_COMPONENT(NetworkGameController)

}  // namespace rl

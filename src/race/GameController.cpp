/*
 * Carries an offline race through its states: RefreshGamePlay takes the mission, spawns the riders
 * and ends in ReadyToPlay, Fight starts the countdown coroutine, and the end of that gives the
 * player the go signal. The two line triggers pass a crossing on to the controller of the rider
 * whose tag they find. Whether OnAiDone has come before OnLocalPlayDone then matters to the win of
 * a battle race. The track must be in trackItemSetting before RefreshGamePlay runs, as the spawn
 * points come from it.
 */
#include "race/GameController.h"

#include "economy/CompletedTrainings.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "online/NetworkPlayerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/Collider.h"
#include "race/AiController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/PlayerController.h"
#include "race/TrackItemSetting.h"
#include "race/replay/RaceTape.h"
#include "race/replay/RecordingSetUp.h"

namespace rl {
namespace {

// Without a marker the rider is placed unrotated at the origin, and without a race screen it gets
// no parent. A template that cannot be built is logged and comes back as null.
GameObject* SpawnRider(Scene& scene, const char* path, const Transform* at) {
    GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance;
    Transform* parent = screen ? screen->gameplaySpawnTransform() : nullptr;
    const Vec3 position = at ? at->position() : Vec3{0.f};
    const Quat rotation = at ? at->rotation() : IdentityQuat();
    GameObject* rider = Templates::Instantiate(scene, path, position, rotation, parent);
    if (!rider) Log::Error(std::string("GameController: the rider template \"") + path + "\" could not be built");
    return rider;
}

}  // namespace

void GameController::Awake() {
    gameControllerState = GameControllerState::OutGameplay;
    GCsettingSO = GameControllerSettingSO::GetLocalFile();
}

void GameController::RefreshGamePlay() {
    gameControllerState = GameControllerState::Initialize;
    if (auto* screen = GamePlayCanvasManager::Instance) screen->Close_All_GamePlayMessenger();

    auto match = InMatchInformationSO::GetLocalFile();
    if (!match) {
        Log::Error("GameController: no match information; the race cannot be set up");
        return;
    }
    // The mission is copied and the old result cleared here, so the rest of the race reads
    // _missionItem and not the shared match information, which a restart may redraw.
    _missionItem = match->missionItem;
    _misionRaceResult = RaceResult{};
    RaceTape::In(scene()).OnRaceSetUp(_missionItem.missionType == MissionType::RacePointRequest
                                          ? RecordedRaceKind::WheelieTraining
                                          : RecordedRaceKind::BattleRace);

    SpawnRider(scene(), kLocalPlayerTemplate, trackItemSetting ? trackItemSetting->MasterSpawnTransform : nullptr);
    // Reset for both kinds of race: a training run would otherwise still report the computer
    // rider's time from the battle before it.
    _aiRaceTime = -1.f;
    if (_missionItem.missionType == MissionType::BattleRace) {
        isAiDone = false;
        if (SpawnRider(scene(), kAiTemplate, trackItemSetting ? trackItemSetting->OcSpawnTransform : nullptr)) {
            if (AiController* ai = AiController::Instance) ai->KhoiTaoAI();
        }
    }
    // Set before the screen is told, since that call shows the fight button and Fight refuses
    // every state but this one.
    gameControllerState = GameControllerState::ReadyToPlay;
    if (auto* screen = GamePlayCanvasManager::Instance) screen->OnReadyToPlayCalled();
}

void GameController::Fight() {
    // The button is shown only while the riders wait on the line; a second press would start
    // a second countdown.
    if (gameControllerState != GameControllerState::ReadyToPlay) return;
    gameControllerState = GameControllerState::WaitingLight;
    if (RaceTape* tape = RaceTape::Instance) tape->OnFight();
    auto* screen = GamePlayCanvasManager::Instance;
    if (screen) screen->Open_GamePlay_FightLight();
    // Runs beside the lights' own coroutine. Only the shared DemNguocSecond and the same 3 second
    // fallback keep the go signal and the go tone together, so change both places alike.
    StartRoutine(DemNguoc(GCsettingSO ? GCsettingSO->DemNguocSecond : 3.f));
    if (screen) {
        screen->Close_GamePlay_BottomMessengerText();
        if (screen->FightButton) screen->FightButton->SetActive(false);
    }
}

Routine GameController::DemNguoc(float seconds) {
    co_await WaitForSeconds{seconds};
    gameControllerState = GameControllerState::Fight;
    if (auto* screen = GamePlayCanvasManager::Instance) {
        // The fight button's handler hid these two for the countdown; they return with the go.
        if (screen->RestartButton) screen->RestartButton->SetActive(true);
        if (screen->HomeButton) screen->HomeButton->SetActive(true);
    }
    if (PlayerController* player = PlayerController::Instance) player->DebaSignal = true;
}

void GameController::OnLocalPlayDone(RaceResult raceResult) {
    if (_missionItem.missionType == MissionType::RacePointRequest) {
        // Reaching the target exactly is a win: a target of 500 is met by 500 points but not by
        // 499.
        raceResult.isWin = _missionItem.racePointTarget() <= raceResult.RacePoint;
        if (raceResult.isWin) NoteTrainingCompleted();
    } else if (_missionItem.missionType == MissionType::BattleRace) {
        // Once the computer rider has finished, isWin stays as the caller passed it.
        if (!isAiDone) raceResult.isWin = true;
    }
    // Stored before the screen is told, because the result panel reads it back through
    // missionRaceResult().
    _misionRaceResult = raceResult;
    if (auto* screen = GamePlayCanvasManager::Instance) screen->OnLocalPlayDoneCalled();
}

// The missions list marks a completed training; a replay watched or checked is no new feat.
void GameController::NoteTrainingCompleted() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // With no save system, or while a tape plays back, nothing is noted, but the win itself
    // stands.
    if (!saves || (RaceTape::Instance && RaceTape::Instance->playingBack())) return;
    std::string error;
    if (!CompletedTrainings().MarkDone(saves->playerData().XeDangChon, CurrentMissionIndex(), error))
        Log::Error("Trainings: the completed training could not be noted: " + error);
}

void GameController::OnAiDone() {
    isAiDone = true;
    // The player's race clock runs from the green for both riders.
    if (const PlayerController* player = PlayerController::Instance) _aiRaceTime = player->timer;
}

// The lines go by the tag of the collider's own object: a rider's root carries the tag and its
// body box, its wheels are untagged children, so each crossing counts once.
void VachXuatPhat::OnTriggerEnter(Collider& other) {
    const GameObject& rider = other.gameObject();
    if (rider.CompareTag("Player")) {
        if (PlayerController* player = PlayerController::Instance) player->OnCanVachXuatPhat();
    }
    if (rider.CompareTag(NetworkPlayerController::kMineTag)) {
        if (NetworkPlayerController* mine = NetworkPlayerController::MineInstance()) mine->OnCanVachXuatPhat();
    }
    // Every other rider, the computer's and the other player's copy included, cannot jump the start.
}

// Unlike the start line, this one also reports the computer's rider.
void VachDich::OnTriggerEnter(Collider& other) {
    const GameObject& rider = other.gameObject();
    if (rider.CompareTag("Player")) {
        if (PlayerController* player = PlayerController::Instance) player->OnCanVachDich();
    }
    if (rider.CompareTag(NetworkPlayerController::kMineTag)) {
        if (NetworkPlayerController* mine = NetworkPlayerController::MineInstance()) mine->OnCanVachDich();
    }
    if (rider.CompareTag("AI OBJECT")) {
        if (AiController* ai = AiController::Instance) ai->OnCanVachDich();
    }
}

RL_REGISTER_COMPONENT(GameController)
RL_REGISTER_COMPONENT(VachXuatPhat)
RL_REGISTER_COMPONENT(VachDich)

}  // namespace rl

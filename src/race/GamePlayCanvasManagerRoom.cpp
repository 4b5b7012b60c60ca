// The race screen's side of the room service during an online race: the exit buttons, the
// other player leaving and the connection going.
#include "economy/InMatchInformationSO.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "online/InRoomMainStateController.h"
#include "online/NetworkGameController.h"
#include "online/RoomServiceConnector.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServicePump.h"
#include "race/GamePlayCanvasManager.h"

namespace rl {
namespace {

void Show(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

bool InGamePlayState() { return CanvasManager::Instance && CanvasManager::Instance->mainState == MainState::GamePlayState; }

// A missing match asset counts as "not the master", so callers need no null check of their own.
// Offline races and guests also give false.
bool IsOnlineMaster() {
    auto match = InMatchInformationSO::GetLocalFile();
    return match && match->networkType == NetworkType::NetworkRace && match->isMaster;
}

}  // namespace

void GamePlayCanvasManager::Awake() {
    // The client pointer is kept so that OnDestroy removes this target from the same client it was
    // added to here.
    roomListening_ = &scene().System<RoomServicePump>().client();
    roomListening_->AddCallbackTarget(this);
}

void GamePlayCanvasManager::OnDestroy() {
    // The pump's client may have been replaced (tests, tools) or be gone with the scene.
    if (RoomServicePump* pump = scene().FindSystem<RoomServicePump>(); pump && roomListening_ == &pump->client())
        roomListening_->RemoveCallbackTarget(this);
    roomListening_ = nullptr;
}

void GamePlayCanvasManager::OnExitButton() {
    // After the result the same button leads back to the room.
    if (NetworkPlayEndingPannel && NetworkPlayEndingPannel->activeInHierarchy()) {
        OnExitGameButton();
        return;
    }
    MessengerManager* boxes = MessengerManager::Instance;
    if (!boxes) return;
    boxes->Open_OkCancel_UImessenger(MessengerType::Question, "EXIT GAME:", "Are you sure want to exit this game?", [this] {
        // The flag must be set before the disconnect, because OnDisconnected reads it to tell a
        // chosen exit from a lost connection. Set later, the player could be shown the error box
        // for their own exit.
        isLeavingByChoice_ = true;
        if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->DisconnectToServer();
    });
}

void GamePlayCanvasManager::OnExitGameButton() {
    NetworkGameController* race = NetworkGameController::Instance;
    auto match = InMatchInformationSO::GetLocalFile();
    // Only a guest whose master has left takes this branch. It returns before anything is
    // destroyed, so the race objects stay until the box is answered and OnDisconnected clears
    // them. A master whose guest has left still goes back to the room.
    if (race && race->is_OcLeftRoom && match && !match->isMaster) {
        if (MessengerManager* boxes = MessengerManager::Instance)
            boxes->Open_SingleOk_UImessenger(MessengerType::Notification, "Master has leave this room", "You will return to main menu",
                                             [this] {
                                                 isLeavingByChoice_ = true;
                                                 if (RoomServiceConnector* connector = RoomServiceConnector::Instance)
                                                     connector->DisconnectToServer();
                                             });
        return;
    }
    DestroyAllGameplayObject();
    if (CanvasManager* canvas = CanvasManager::Instance) canvas->SetMainState_To_InRoom();
}

void GamePlayCanvasManager::OnDisconnected(DisconnectCause) {
    if (!InGamePlayState()) return;
    isPlaying = false;
    Show(InOutUI, false);
    MessengerManager* boxes = MessengerManager::Instance;
    // Open boxes are closed before the error box is opened at the end; the other way round, this
    // call would close that one too.
    if (boxes) boxes->Disable_All_UImessenger();
    Close_All_GamePlayMessenger();
    DestroyAllGameplayObject();
    if (CanvasManager* canvas = CanvasManager::Instance) {
        // Changes of state are allowed again before one is asked for, whatever the race had set.
        canvas->isCanChangeMainState = true;
        if (canvas->mainState != MainState::PlayState) canvas->SetMainState_To_Play();
    }
    // A connection lost without the player's say is told, as on the in-room screen.
    if (!isLeavingByChoice_ && boxes)
        boxes->Open_SingleOk_UImessenger(MessengerType::Error, "ERROR", "Lost connected to master server!");
    // Cleared after the test above, so that a connection lost in a later race is reported.
    isLeavingByChoice_ = false;
}

void GamePlayCanvasManager::OnPlayerLeftRoom(const NetPlayer&) {
    if (!InGamePlayState()) return;
    if (IsOnlineMaster() && roomListening_)
        roomListening_->SetCustomProperties(
            {{InRoomMainStateController::kOcPackageKey, std::string()}, {InRoomMainStateController::kInRoomReadyKey, false}});
    // The race controller hears the leave itself and marks it (is_OcLeftRoom).
}

}  // namespace rl

/*
 * Drives the friend room screen from connecting to entering a room. RefreshUI opens a busy label
 * and connects, and the buttons send create, join or disconnect requests through
 * RoomServiceConnector. The answers come back as room callbacks, which take the label down, report
 * an error or move on to the in-room screen. Callbacks arrive whatever screen is up, so each
 * handler first checks what is showing. isProactiveDisconnect tells a disconnect the player asked
 * for from a lost connection.
 */
#include "online/FriendRoomCanvasController.h"
#include "ads/AdManager.h"

#include "economy/InMatchInformationSO.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "frontend/PlayMainStateController.h"
#include "frontend/UI_FXsound.h"
#include "online/RoomServiceConnector.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServicePump.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

namespace rl {
namespace {

void ReturnToModeChoice() {
    if (PlayMainStateController* play = PlayMainStateController::Instance) play->SetTo_SelectMode_Canvas();
}

MessengerManager* Boxes() { return MessengerManager::Instance; }

bool InPlayMenu() { return CanvasManager::Instance && CanvasManager::Instance->mainState == MainState::PlayState; }

}  // namespace

void FriendRoomCanvasController::Awake() {
    // The client is remembered so that OnDestroy can tell whether the pump still holds the same
    // one before it unregisters.
    listening_ = &scene().System<RoomServicePump>().client();
    listening_->AddCallbackTarget(this);
}

void FriendRoomCanvasController::OnDestroy() {
    // The pump's client may have been replaced (tests, tools) or be gone with the scene.
    if (RoomServicePump* pump = scene().FindSystem<RoomServicePump>(); pump && listening_ == &pump->client())
        listening_->RemoveCallbackTarget(this);
    listening_ = nullptr;
}

void FriendRoomCanvasController::Start() {
    WireClick(CreateRoomButton, [this] { OnCreateRoomButton(); });
    WireClick(JoinRoomButton, [this] { OnJoinRoomButton(); });
    WireClick(BackButton, [this] { OnExitFriendRoom(); });
}

// True while the friend room canvas is the one chosen in the play menu and the play menu is the
// main state. Both tests are needed, because playCanvasShowing alone says nothing about the main
// state.
bool FriendRoomCanvasController::Showing() const {
    const PlayMainStateController* play = PlayMainStateController::Instance;
    return play && play->playCanvasShowing == PlayCanvasShowing::friendRoom && InPlayMenu();
}

void FriendRoomCanvasController::RefreshUI() {
    if (auto match = InMatchInformationSO::GetLocalFile()) match->networkType = NetworkType::NetworkRace;
    // Cleared on each opening; a value left from an earlier exit would make a failed connection
    // look like the player's own wish and skip the error box.
    isProactiveDisconnect = false;
    if (MessengerManager* boxes = Boxes()) boxes->Open_SingleLabel_UImessenger("conecting to server...");
    RoomServiceConnector* connector = RoomServiceConnector::Instance;
    if (!connector) return;
    // With a connection already up there is no new connect to wait for, so the handler is called
    // directly. It also closes the busy label opened above.
    if (connector->isConnectToMaster()) OnConnectedToMaster();
    else connector->ConnectToServer();
}

void FriendRoomCanvasController::OnConnectedToMaster() {
    if (!Showing()) return;
    if (MessengerManager* boxes = Boxes()) boxes->Disable_All_UImessenger();
    RoomServiceConnector* connector = RoomServiceConnector::Instance;
    // A full server ends the visit here. isProactiveDisconnect is still false at this point, so
    // the disconnect that follows is told by OnDisconnected as an error, and its OK leads back to
    // the mode choice.
    if (connector && connector->isMaxCCU()) {
        connector->DisconnectToServer();
        return;
    }
    if (AdManager* ads = AdManager::Instance) ads->Show_NetworkPlay_InterstitialAd();
}

void FriendRoomCanvasController::OnCreateRoomButton() {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayCanvasButtonSound();
    if (MessengerManager* boxes = Boxes()) boxes->Open_SingleLabel_UImessenger("CREATING FRIEND ROOM");
    if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->CreateFriendRoom();
}

void FriendRoomCanvasController::OnJoinRoomButton() {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlaySelectButtonSound();
    // This label stays up until an answer arrives: OnJoinedRoom closes it, and OnJoinRoomFailed
    // opens an error box.
    if (MessengerManager* boxes = Boxes()) boxes->Open_SingleLabel_UImessenger("JOINING ROOM");
    // An id no room can have never reaches the server, so no reply would take the busy label
    // down: it is told as a room that was not found.
    if (RoomServiceConnector* connector = RoomServiceConnector::Instance;
        connector && !connector->JoinRoom(RoomIdInputField ? RoomIdInputField->text() : std::string()))
        OnJoinRoomFailed(RoomErrorCode::InvalidName, "no room can have that id");
}

void FriendRoomCanvasController::OnJoinedRoom() {
    if (!Showing()) return;
    if (MessengerManager* boxes = Boxes()) boxes->Disable_All_UImessenger();
    // Set before the state change, because the in-room screen reads isFriendRoom to choose between
    // the room id and the plain header.
    if (auto match = InMatchInformationSO::GetLocalFile()) match->isFriendRoom = true;
    Log::Info("Joined Room!");
    if (CanvasManager* canvas = CanvasManager::Instance) canvas->SetMainState_To_InRoom();
}

// The two failures are told on whatever screen of the menu is shown.
void FriendRoomCanvasController::OnCreateRoomFailed(RoomErrorCode, const std::string&) {
    if (!InPlayMenu()) return;
    if (MessengerManager* boxes = Boxes())
        boxes->Open_SingleOk_UImessenger(MessengerType::Error, "ERROR!", "Fail to create new friend room \n Please try again");
}

void FriendRoomCanvasController::OnJoinRoomFailed(RoomErrorCode, const std::string&) {
    if (!InPlayMenu()) return;
    if (MessengerManager* boxes = Boxes())
        boxes->Open_SingleOk_UImessenger(MessengerType::Error, "ERROR!", "Can't find this roomID \n Please try again!");
}

void FriendRoomCanvasController::OnExitFriendRoom() {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->Play_CANCELmessengerButton();
    // Must be set before the disconnect request, since OnDisconnected reads it to decide between a
    // short notice and an error box.
    isProactiveDisconnect = true;
    // Without a connection no disconnect will be reported: straight back.
    RoomServicePump* pump = scene().FindSystem<RoomServicePump>();
    // A missing pump counts as disconnected, so the back button works even when the network system
    // does not exist.
    if (!pump || pump->client().state() == ClientState::Disconnected) {
        ReturnToModeChoice();
        return;
    }
    if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->DisconnectToServer();
}

void FriendRoomCanvasController::OnDisconnected(DisconnectCause) {
    if (!Showing()) return;
    Log::Info("FriendRoomCanvasController()     OnDisconnected()");
    MessengerManager* boxes = Boxes();
    // A wanted disconnect returns at once with a brief notice. Without a message system the return
    // is also immediate, as there would be no box whose OK could bring the player back.
    if (isProactiveDisconnect || !boxes) {
        if (boxes) {
            boxes->Disable_All_UImessenger();
            boxes->Open_TopLite_UImessenger(MessengerType::Popup, "DISCONNECT TO SERVER");
        }
        ReturnToModeChoice();
        return;
    }
    boxes->Disable_All_UImessenger();
    // The return to the mode choice waits for the player's OK. The callback captures nothing and
    // finds the menu controller when it runs, so it does not depend on this component still
    // existing.
    boxes->Open_SingleOk_UImessenger(MessengerType::Error, "ERROR", "Can't connect to master server! \n Please try again",
                                     [] { ReturnToModeChoice(); });
}

RL_REGISTER_COMPONENT(FriendRoomCanvasController)

}  // namespace rl

/*
 * Turns screen requests into calls on the scene's RoomClient, which is looked up through the pump
 * on each use. Creating or joining a room first checks the connection, then writes the role flags
 * into the match information, then sends the request, and finally resets the chat spam guard.
 * Progress and failure boxes go through MessengerManager and are skipped when there is none. Awake
 * registers this component for room callbacks and OnDestroy undoes it.
 */
#include "online/RoomServiceConnector.h"

#include "chat/ChatText.h"
#include "chat/RoomChat.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/MessengerManager.h"
#include "frontend/PlayMainStateController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/net/IdentityToken.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServicePump.h"
#include "platform/net/RoomServiceSettingsSO.h"
#include "platform/json/FieldIO.h"

namespace rl {

void RoomServiceConnector::Awake() {
    // The room's clients follow the master's scene; with one scene this is only our stated choice.
    room().automaticallySyncScene = true;
    room().AddCallbackTarget(this);
    // Remembers which client holds the registration, because room() may return a different one by
    // the time OnDestroy runs.
    listening_ = &room();
}

// The remembered pointer is only compared until the pump proves it still owns that client; calling
// through it earlier could touch a destroyed object.
void RoomServiceConnector::OnDestroy() {
    // The pump's client may have been replaced (tests, tools) or be gone with the scene.
    if (RoomServicePump* pump = scene().FindSystem<RoomServicePump>(); pump && listening_ == &pump->client())
        listening_->RemoveCallbackTarget(this);
    listening_ = nullptr;
}

RoomClient& RoomServiceConnector::room() const { return scene().System<RoomServicePump>().client(); }

void RoomServiceConnector::ConnectToServer() {
    RoomClient& client = room();
    // The state test also turns away a repeated call while an attempt is under way, when
    // IsConnected is still false.
    if (client.IsConnected() || client.state() != ClientState::Disconnected) return;
    OpenCancellableBusyLabel("conecting to server...");

    const std::shared_ptr<RoomServiceSettingsSO> settings = RoomServiceSettingsSO::GetLocalFile();
    std::string error;
    const std::optional<std::string> token = IdentityToken::LoadOrCreate(error);
    SaveLoadSystem* save = SaveLoadSystem::Instance;
    if (!settings || !token || !save) {
        // Names only the first missing item, in the order settings, token, save system, so a
        // logged token error means the settings were found.
        Log::Error("RoomServiceConnector: cannot connect (" +
                   std::string(!settings ? "no room service settings" : !token ? error : "no save system") + ")");
        FailBeforeConnecting();
        return;
    }
    // A refusal that names no server brings no notification, so it is answered here.
    if (!client.ConnectUsingSettings(*settings, save->playerData().AuthValues, *token) &&
        client.state() == ClientState::Disconnected && !settings->ResolvedServer())
        FailBeforeConnecting();
}

void RoomServiceConnector::FailBeforeConnecting() {
    MessengerManager* messenger = MessengerManager::Instance;
    if (!messenger) return;
    messenger->Disable_All_UImessenger();
    // The action captures nothing and looks up the play screen when it runs, so it does nothing if
    // that screen is gone by then.
    messenger->Open_SingleOk_UImessenger(MessengerType::Error, kNotConnectedHeader, kNotConnectedText, [] {
        if (PlayMainStateController* play = PlayMainStateController::Instance) play->SetTo_SelectMode_Canvas();
    });
}

// Strictly greater: with MaxCCU at 2000, a count of 2000 still passes and 2001 is full.
bool RoomServiceConnector::isMaxCCU() const { return room().CountOfPlayers() > MaxCCU; }

void RoomServiceConnector::DisconnectToServer() { room().Disconnect(); }

void RoomServiceConnector::JoinLobby() {
    OpenCancellableBusyLabel("Joining to lobby...");
    room().JoinLobby();
}

void RoomServiceConnector::CreatePublicRoom(const RoomItem& roomItem) {
    if (!isConnectToMaster()) {
        OpenNotConnectedBox();
        return;
    }
    OpenCancellableBusyLabel("Creating room...");
    if (auto match = InMatchInformationSO::GetLocalFile()) {
        match->isMaster = true;
        match->isFriendRoom = false;
    }
    room().CreateRoom(roomItem.ToJson(), RoomOptions{2, true});
    ResetRoomChatSpamGuard();
}

// Without a connection this returns silently, unlike CreatePublicRoom, and leaves the flags and
// RoomID as they were.
void RoomServiceConnector::CreateFriendRoom() {
    if (!isConnectToMaster()) return;
    OpenCancellableBusyLabel("Creating room...");
    if (auto match = InMatchInformationSO::GetLocalFile()) {
        match->isMaster = true;
        match->isFriendRoom = true;
    }
    // Stored before the request so that the room's name and the id kept for display are the same
    // string.
    RoomID = NewFriendRoomId();
    room().CreateRoom(RoomID, RoomOptions{2, false});
    ResetRoomChatSpamGuard();
}

// True does not mean joined: it also covers the unconnected case, where the box has already told
// the player. On false, the flags and RoomID have already been overwritten.
bool RoomServiceConnector::JoinRoom(const std::string& roomID) {
    if (!isConnectToMaster()) {
        OpenNotConnectedBox();
        return true;
    }
    if (auto match = InMatchInformationSO::GetLocalFile()) {
        match->isMaster = false;
        match->isFriendRoom = false;
    }
    RoomID = TrimWhiteSpace(roomID);
    if (!room().JoinRoom(RoomID)) return false;
    ResetRoomChatSpamGuard();
    return true;
}

bool RoomServiceConnector::isConnectToMaster() const { return room().IsConnected(); }

void RoomServiceConnector::LeaveRoom() { room().LeaveRoom(); }

// Starting at 100000 gives six digits without zero padding.
std::string RoomServiceConnector::NewFriendRoomId() { return std::to_string(Random::Range(kFriendRoomIdMin, kFriendRoomIdMax)); }

std::string RoomServiceConnector::NewFriendRoomId(RandomStream& random) {
    return std::to_string(random.Range(kFriendRoomIdMin, kFriendRoomIdMax));
}

void RoomServiceConnector::OnDisconnected(DisconnectCause cause) {
    lastDisconnectCause_ = cause;
    Log::Info(std::string("Disconnect to master server (") + DisconnectCauseName(cause) + ")");
}

// The callback drops the whole connection, even when the label is for joining the lobby or
// creating a room.
void RoomServiceConnector::OpenCancellableBusyLabel(const std::string& text) {
    if (MessengerManager* messenger = MessengerManager::Instance)
        messenger->Open_SingleLabel_UImessenger(text, [this] { room().Disconnect(); });
}

// Passes no action, so unlike FailBeforeConnecting it does not switch to the mode selection.
void RoomServiceConnector::OpenNotConnectedBox() {
    if (MessengerManager* messenger = MessengerManager::Instance)
        messenger->Open_SingleOk_UImessenger(MessengerType::Error, kNotConnectedHeader, kNotConnectedText);
}

void RoomServiceConnector::ResetRoomChatSpamGuard() {
    if (RoomChat* chat = RoomChat::Instance) chat->ResetSpamGuard();
}

RL_REGISTER_COMPONENT(RoomServiceConnector)

}  // namespace rl

#include "chat/RoomChat.h"

#include "chat/RoomChatLine.h"
#include "chat/RoomChatPannel.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/net/NetworkView.h"

namespace rl {

RL_REGISTER_COMPONENT(RoomChat)

void RoomChat::Awake() {
    NetworkView* view = GetComponent<NetworkView>();
    if (!view) {
        Log::Error("RoomChat: no NetworkView on \"" + gameObject().name() + "\", room chat is off");
        return;
    }
    view->RegisterRemoteCall(kRemoteCallName, [this](const StreamValues& args, const NetPlayer&) {
        // One string, nothing else; the client layer has already checked the sender is a member.
        if (args.size() != 1 || !std::holds_alternative<std::string>(args[0])) {
            ++droppedLines_;
            return;
        }
        ReceiveRoomChatMessage(std::get<std::string>(args[0]));
    });
}

void RoomChat::Update() { spamGuard.Tick(time().deltaTime); }

std::string RoomChat::LocalPlayerName() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    return saves ? saves->playerData().PlayerName : std::string();
}

void RoomChat::SendRoomChatMessage(const std::string& chatMessage) {
    SendMessageLine(RoomChatLine::Message(LocalPlayerName(), chatMessage));
}

void RoomChat::SendNotEnoughCoinsMessage(long long bet) {
    SendMessageLine(RoomChatLine::NotEnoughCoins(LocalPlayerName(), bet));
}

void RoomChat::SendMessageLine(const std::string& line) {
    if (!spamGuard.canSendMess) {
        if (MessengerManager* boxes = MessengerManager::Instance)
            boxes->Open_TopLite_UImessenger(MessengerType::Notification, "YOU SENT TOO MANY MESSENGES");
        return;
    }
    SendLine(line);
    if (spamGuard.CountSent()) Invoke(spamGuard.WaitTimeToCountinueSendMessenger, [this] { spamGuard.EndBlock(); });
}

void RoomChat::SendRoomNotification(const std::string& chatMessage) {
    if (!spamGuard.canSendMess) return;
    SendLine(RoomChatLine::Notice(LocalPlayerName(), chatMessage));
}

void RoomChat::SendLine(const std::string& line) {
    if (NetworkView* view = GetComponent<NetworkView>()) view->RPC(kRemoteCallName, RpcTarget::All, {line});
}

void RoomChat::ReceiveRoomChatMessage(const std::string& chatMessage) {
    const CanvasManager* canvas = CanvasManager::Instance;
    if (!canvas || canvas->mainState != MainState::InRoomState) {
        ++droppedLines_;
        return;
    }
    // The panel sits on the in-room screen; a scene that does not name it still finds it.
    if (!roomChatPannel) roomChatPannel = scene().FindObjectOfType<RoomChatPannel>();
    if (roomChatPannel) roomChatPannel->OnReceivedMessage(RoomChatLine::ForDisplay(chatMessage));
}

}  // namespace rl

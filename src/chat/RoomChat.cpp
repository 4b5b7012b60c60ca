/*
 * Sends room chat lines to the room and shows the ones that arrive. Outgoing text is shaped by
 * RoomChatLine, passes the burst guard and leaves through SendLine as a remote call to all. The
 * handler registered in Awake checks each call's argument and the name it carries, then
 * ReceiveRoomChatMessage picks the panel to show it on. Messages and notices share the guard, but
 * only messages are counted by it.
 */
#include "chat/RoomChat.h"

#include "chat/RoomChatLine.h"
#include "chat/RoomChatPannel.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "online/InRoomMainStateController.h"
#include "online/NetworkGameController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServicePump.h"
#include "economy/NetworkPackageData.h"

namespace rl {

RL_REGISTER_COMPONENT(RoomChat)

void RoomChat::Awake() {
    // The view must be on this same object. Without it no handler is registered, and SendLine
    // later finds no view and sends nothing.
    NetworkView* view = GetComponent<NetworkView>();
    if (!view) {
        Log::Error("RoomChat: no NetworkView on \"" + gameObject().name() + "\", room chat is off");
        return;
    }
    view->RegisterRemoteCall(kRemoteCallName, [this](const StreamValues& args, const NetPlayer& sender) {
        // One string, nothing else; the client layer has already checked the sender is a member.
        if (args.size() != 1 || !std::holds_alternative<std::string>(args[0])) {
            ++droppedLines_;
            return;
        }
        const std::string& line = std::get<std::string>(args[0]);
        // A line in the game's own shape speaks under a name the sender wrote itself: it must be
        // the sender's own, or the other player could post as you.
        if (RoomChatLine::ForDisplay(line) == line) {
            const std::optional<std::string> name = SenderName(sender);
            // A sender whose name can't be found is treated like a wrong name, so a line in the
            // game's shape needs a readable snapshot to be shown.
            if (!name || !RoomChatLine::IsFrom(line, *name)) {
                ++droppedLines_;
                Log::Info("RoomChat: a line under another player's name was dropped");
                return;
            }
        }
        // Lines in none of the game's shapes arrive here without a name check: ForDisplay escapes
        // them, so they are shown as typed text and not under a player's name.
        ReceiveRoomChatMessage(line);
    });
}

void RoomChat::Update() {
    spamGuard.Tick(time().deltaTime);
    // The race sends its finish and fall notices through here, whenever its controller exists.
    NetworkGameController* race = NetworkGameController::Instance;
    // Tested every frame because a controller may appear at any time. The hook is filled only
    // while empty, so one already set is kept.
    if (race && !race->sendRoomNotification)
        race->sendRoomNotification = [this](const std::string& notice) { SendRoomNotification(notice); };
}

std::string RoomChat::LocalPlayerName() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    return saves ? saves->playerData().PlayerName : std::string();
}

// Gives the name to compare with a received line, or nothing when the room has no snapshot for the
// sender, the property is not a string, or it can't be parsed.
std::optional<std::string> RoomChat::SenderName(const NetPlayer& sender) {
    // The local name comes from the same place the sending methods take it, so the player's own
    // lines match without any room property.
    if (sender.isLocal) return LocalPlayerName();
    const RoomClient& client = scene().System<RoomServicePump>().client();
    // Two keys cover the room: one snapshot for the master client and one for the other player.
    const char* key = sender.isMasterClient ? InRoomMainStateController::kMasterPackageKey
                                            : InRoomMainStateController::kOcPackageKey;
    const PropertyValue* snapshot = client.RoomProperty(key);
    if (!snapshot || !std::holds_alternative<std::string>(*snapshot)) return std::nullopt;
    const std::optional<NetworkPackageData> package = NetworkPackageData::FromJson(std::get<std::string>(*snapshot));
    if (!package) return std::nullopt;
    return package->playerName;
}

void RoomChat::SendRoomChatMessage(const std::string& chatMessage) {
    SendMessageLine(RoomChatLine::Message(LocalPlayerName(), chatMessage));
}

void RoomChat::SendNotEnoughCoinsMessage(long long bet) {
    SendMessageLine(RoomChatLine::NotEnoughCoins(LocalPlayerName(), bet));
}

// Shared by typed messages and the coins message, so both count towards the same burst.
void RoomChat::SendMessageLine(const std::string& line) {
    if (!spamGuard.canSendMess) {
        if (MessengerManager* boxes = MessengerManager::Instance)
            boxes->Open_TopLite_UImessenger(MessengerType::Notification, "YOU SENT TOO MANY MESSENGES");
        return;
    }
    SendLine(line);
    // Runs after SendLine, so the line that fills the burst is still delivered. EndBlock then
    // reopens sending and sets the count back to zero.
    if (spamGuard.CountSent()) Invoke(spamGuard.WaitTimeToCountinueSendMessenger, [this] { spamGuard.EndBlock(); });
}

// Doesn't call CountSent, so notices can't start a block, and a blocked one is dropped without a
// box because the player didn't type it.
void RoomChat::SendRoomNotification(const std::string& chatMessage) {
    if (!spamGuard.canSendMess) return;
    SendLine(RoomChatLine::Notice(LocalPlayerName(), chatMessage));
}

// Nothing is drawn here: lines reach a panel only through the receiver.
void RoomChat::SendLine(const std::string& line) {
    if (NetworkView* view = GetComponent<NetworkView>()) view->RPC(kRemoteCallName, RpcTarget::All, {line});
}

void RoomChat::ReceiveRoomChatMessage(const std::string& chatMessage) {
    const CanvasManager* canvas = CanvasManager::Instance;
    // A line that arrives away from the in-room screen is counted and dropped, not kept for later.
    if (!canvas || canvas->mainState != MainState::InRoomState) {
        ++droppedLines_;
        return;
    }
    const std::string shown = RoomChatLine::ForDisplay(chatMessage);
    // The in-room screen hands the line to its panel; without one, the scene's panel gets it.
    if (InRoomMainStateController* screen = InRoomMainStateController::Instance; screen && screen->RoomChatPannelUI) {
        screen->OnReceivedRoomMessage(shown);
        return;
    }
    // The panel found is remembered for later lines; while there is none, each line searches the
    // scene again.
    if (!roomChatPannel) roomChatPannel = scene().FindObjectOfType<RoomChatPannel>();
    if (roomChatPannel) roomChatPannel->OnReceivedMessage(shown);
}

}  // namespace rl

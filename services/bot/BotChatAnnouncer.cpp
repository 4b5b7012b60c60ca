#include "BotChatAnnouncer.h"

#include "chat/BasicMessengerType.h"
#include "chat/ChatManager.h"
#include "chat/RoomChat.h"
#include "chat/RoomChatLine.h"

namespace rl::bot {

BotChatAnnouncer::BotChatAnnouncer(ServerAddress server, std::string playerName, int nationIndex, std::string text)
    : server_(std::move(server)), name_(std::move(playerName)), text_(std::move(text)), nationIndex_(nationIndex) {}

void BotChatAnnouncer::ServiceWorld() {
    if (saidOnWorld_ || text_.empty()) return;
    if (!chatter_) {
        chatter_ = std::make_unique<BotChatter>(server_, name_);
        if (!chatter_->Connect()) {
            chatter_.reset();
            return;
        }
    }
    chatter_->client().Service();
    if (chatter_->disconnected) {  // try again on a later loop
        chatter_.reset();
        subscribing_ = false;
        return;
    }
    if (!chatter_->connected) return;
    if (!subscribing_) {
        subscribing_ = chatter_->client().Subscribe(ChatManager::kWorldChannelName, -1);
        return;
    }
    if (chatter_->client().subscribedChannel() != ChatManager::kWorldChannelName) return;
    BasicMessengerType message;
    message.nationIndex = nationIndex_;
    message.AuthValues = chatter_->userId();
    message.playerName = name_;
    message.messengerText = text_;
    saidOnWorld_ = chatter_->client().PublishMessage(ChatManager::kWorldChannelName, message.ToJson());
}

void BotChatAnnouncer::LeaveWorld() {
    if (!chatter_) return;
    chatter_->client().Disconnect();
    chatter_->client().Service();
    chatter_.reset();
}

bool BotChatAnnouncer::SayInRoom(RoomClient& room) {
    if (saidInRoom_ || text_.empty()) return saidInRoom_;
    if (!room.InRoom() || room.players().size() < 2) return false;
    saidInRoom_ = room.RPC(RoomChat::kSceneViewId, RoomChat::kRemoteCallName, RpcTarget::Others,
                           {RoomChatLine::Message(name_, text_)});
    return saidInRoom_;
}

}  // namespace rl::bot

#include "BotChatAnnouncer.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "chat/BasicMessengerType.h"
#include "chat/ChatManager.h"
#include "chat/ChatText.h"
#include "chat/RoomChat.h"
#include "chat/RoomChatLine.h"
#include "chat/RoomChatPannel.h"
#include "platform/core/Resources.h"

namespace rl::bot {
namespace {

// The game's room chat panel cleans what a player types with its scene list of banned
// substrings; the bot types through the same list.
std::vector<std::string> GameBanStrings() {
    std::ifstream in(ContentFolder() / "templates" / "Interface" / "Room Chat Pannel.json");
    const nlohmann::json panel = nlohmann::json::parse(in, nullptr, false);
    if (!panel.is_object()) return {};
    for (const nlohmann::json& component : panel.value("components", nlohmann::json::array()))
        if (component.is_object() && component.value("type", "") == "RoomChatPannel") {
            std::vector<std::string> bans;
            for (const nlohmann::json& ban : component.value("banStrings", nlohmann::json::array()))
                if (ban.is_string()) bans.push_back(ban.get<std::string>());
            return bans;
        }
    return {};
}

}  // namespace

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
    const std::string cleaned = TrimWhiteSpace(RoomChatPannel::RemoveBanStrings(TrimWhiteSpace(text_), GameBanStrings()));
    if (cleaned.empty()) return saidInRoom_ = true;  // nothing is left to say, as in the game
    saidInRoom_ = room.RPC(RoomChat::kSceneViewId, RoomChat::kRemoteCallName, RpcTarget::Others,
                           {RoomChatLine::Message(name_, cleaned)});
    return saidInRoom_;
}

}  // namespace rl::bot

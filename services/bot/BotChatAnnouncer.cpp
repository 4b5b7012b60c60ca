#include "BotChatAnnouncer.h"


#include <nlohmann/json.hpp>

#include "chat/ChatText.h"
#include "chat/RoomChat.h"
#include "chat/RoomChatLine.h"
#include "chat/RoomChatPannel.h"
#include "platform/core/Resources.h"
#include "platform/core/TextFile.h"

namespace rl::bot {
namespace {

// The game's room chat panel cleans what a player types with its scene list of banned
// substrings; the bot types through the same list.
std::vector<std::string> GameBanStrings() {
    std::string text, error;
    if (!ReadTextFile(ContentFolder() / "templates" / "Interface" / "Room Chat Pannel.json", kMaxContentFileBytes, text, error))
        return {};
    const nlohmann::json panel = nlohmann::json::parse(text, nullptr, false);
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

BotChatAnnouncer::BotChatAnnouncer(std::string playerName, std::string text)
    : name_(std::move(playerName)), text_(std::move(text)) {}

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

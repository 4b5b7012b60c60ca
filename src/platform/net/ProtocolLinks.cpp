// Temporary until the wire protocol library is merged.
#include "platform/core/Log.h"
#include "platform/net/EnetChatLink.h"
#include "platform/net/EnetRoomLink.h"

namespace rl {

std::unique_ptr<RoomLink> MakeEnetRoomLink(const ServerAddress&) {
    Log::Error("room service: no wire protocol in this build");
    return nullptr;
}
std::unique_ptr<ChatLink> MakeEnetChatLink(const ServerAddress&) {
    Log::Error("chat service: no wire protocol in this build");
    return nullptr;
}

}  // namespace rl

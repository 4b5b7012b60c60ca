#pragma once
// The chat link to a real revline-server over ENet.
#include <memory>

#include "platform/net/ChatLink.h"
#include "platform/net/RoomServiceSettingsSO.h"

namespace rl {

std::unique_ptr<ChatLink> MakeEnetChatLink(const ServerAddress& server);

}  // namespace rl

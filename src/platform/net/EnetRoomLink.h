#pragma once
// The room link to a real revline-server over ENet.
#include <memory>

#include "platform/net/RoomLink.h"
#include "platform/net/RoomServiceSettingsSO.h"

namespace rl {

std::unique_ptr<RoomLink> MakeEnetRoomLink(const ServerAddress& server);

}  // namespace rl

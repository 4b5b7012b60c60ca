#pragma once
// The transport an address asks for: ENet for host:port, WebSocket for ws:// and wss://.
#include <memory>
#include <string>

#include "platform/net/ByteTransport.h"

namespace rl {

// `localHost` picks the address an ENet client sends from; WebSocket clients ignore it.
std::unique_ptr<ByteTransport> MakeTransport(const ServerAddress& server, const std::string& localHost = {});

}  // namespace rl

#pragma once
// The room and chat server over a WebSocket: one binary message per protocol message. What
// ENet sends unreliably goes the same way (the stream keeps order; the latest simply wins).
#include <memory>

#include "platform/net/ByteTransport.h"

namespace rl {

std::unique_ptr<ByteTransport> MakeWebSocketTransport(const ServerAddress& server);

}  // namespace rl

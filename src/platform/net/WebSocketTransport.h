#pragma once
// ByteTransport over WebSocket: one binary message is one protocol message. Reliable messages
// keep their order; an unreliable one is sent only if nothing newer for the same object replaces
// it first (the stream's latest wins). The browser build has its own implementation on the
// browser's WebSocket; native builds speak the protocol over a TCP socket of their own.
#include <memory>

#include "platform/net/ByteTransport.h"

namespace rl {

std::unique_ptr<ByteTransport> MakeWebSocketTransport(const ServerAddress& server);

}  // namespace rl

// Browsers have no UDP, so no ENet: a page reaches the server over a WebSocket.
#include "platform/net/ByteTransport.h"

#include "platform/net/WebSocketTransport.h"

namespace rl {

std::unique_ptr<ByteTransport> MakeEnetTransport(const ServerAddress& server, const std::string&) {
    return MakeWebSocketTransport(server);
}

}  // namespace rl

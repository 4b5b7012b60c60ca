#include "platform/net/Transports.h"

#include "platform/net/WebSocketTransport.h"

namespace rl {

std::unique_ptr<ByteTransport> MakeTransport(const ServerAddress& server, const std::string& localHost) {
#ifdef __EMSCRIPTEN__
    // A browser has no UDP: its WebSocket transport decides what a plain host:port means there.
    (void)localHost;
    return MakeWebSocketTransport(server);
#else
    if (server.scheme != ServerScheme::Enet) return MakeWebSocketTransport(server);
    return MakeEnetTransport(server, localHost);
#endif
}

}  // namespace rl

#ifndef __EMSCRIPTEN__
#include "platform/core/Log.h"
#include "platform/net/WebSocketTransport.h"

namespace rl {
namespace {

// Until the native client lands, a ws:// address fails to connect with a clear line in the log.
class UnavailableWebSocketTransport final : public ByteTransport {
public:
    bool Connect() override {
        Log::Error("room service: this build has no WebSocket client yet; use host:port (ENet)");
        return false;
    }
    void Send(std::span<const uint8_t>, Delivery) override {}
    void Poll(std::vector<TransportEvent>&) override {}
    void Flush() override {}
    void Disconnect() override {}
};

}  // namespace

std::unique_ptr<ByteTransport> MakeWebSocketTransport(const ServerAddress&) {
    return std::make_unique<UnavailableWebSocketTransport>();
}

}  // namespace rl
#endif

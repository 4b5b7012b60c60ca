#pragma once
// The room and chat service inside this process: the server's own core behind an in-memory
// transport, so clients in tests behave exactly as they would against revline-server, only
// without sockets. Messages move when a client polls; the clock is the service's own and
// moves only when told (rate limits and timeouts are then exact).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/ByteTransport.h"
#include "server/ServerCore.h"

namespace rl {

class ChatLink;
class RoomLink;

class LoopbackService {
public:
    // Rules from the content folder; none (with the reason) when they cannot be read.
    static std::unique_ptr<LoopbackService> Create(std::string& error, server::ServerConfig config = {});
    LoopbackService(server::RoomRules rules, server::ServerConfig config);
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    // A client's connection, seen by the server as coming from `address`.
    std::unique_ptr<ByteTransport> Connect(std::string address = "127.0.0.1");
    std::unique_ptr<RoomLink> MakeRoomLink(std::string address = "127.0.0.1");
    std::unique_ptr<ChatLink> MakeChatLink(std::string address = "127.0.0.1");

    // Hands what the clients sent to the core.
    void Pump();
    void Advance(double seconds);
    double now() const { return now_; }

    server::ServerCore& core() { return *core_; }
    const server::Stats& stats() const { return core_->stats(); }
    void Shutdown();

private:
    class Transport;
    class ClientEnd;
    friend class ClientEnd;

    struct Pending {
        server::ConnId conn;
        proto::Channel channel;
        std::vector<uint8_t> bytes;
        enum class Kind { Connect, Message, Disconnect } kind;
        std::string address;
    };

    std::unique_ptr<Transport> transport_;
    std::unique_ptr<server::ServerCore> core_;
    std::deque<Pending> pending_;
    std::map<server::ConnId, ClientEnd*> clients_;
    server::ConnId nextConn_ = 1;
    double now_ = 0.0;
    bool pumping_ = false;
};

}  // namespace rl

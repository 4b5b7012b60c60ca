#pragma once
// The server core on a real UDP port: ENet peers become connection ids, ENet events become core
// calls, and the core's sends and disconnects go back out through ENet.
#include <enet/enet.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/EnetSetup.h"
#include "server/Transport.h"

namespace rl::server {

class ServerCore;

class EnetTransport : public Transport {
public:
    // Binds host:port (port 0: a free one); nullptr and a reason when that fails.
    static std::unique_ptr<EnetTransport> Listen(const std::string& host, std::uint16_t port, std::size_t peers,
                                                 std::string& error);
    ~EnetTransport() override;
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;

    std::uint16_t port() const { return port_; }
    // The UDP socket, for a loop that also waits on other descriptors.
    int socketFd() const { return static_cast<int>(host_->socket); }
    // Sends what is queued, waits up to timeoutMs for the first event, then hands every pending
    // event to the core.
    void service(ServerCore& core, std::uint32_t timeoutMs);
    // Sends what is queued and drops peers that ignored their disconnect.
    void flush(double nowSeconds);
    // Only drops the peers that ignored their disconnect: for a loop that calls service() again
    // at once, whose first step sends what is queued. Each pass over ENet's peer slots costs
    // about as much as the events it carries, so the loop makes two per turn, not three.
    void expire(double nowSeconds);

    // No connection left, open or closing.
    bool idle() const { return peers_.empty() && closing_.empty(); }

    void send(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) override;
    void disconnect(ConnId conn, proto::Cause cause) override;
    bool paced() const override { return true; }
    // What a peer may still have queued or unacknowledged with ENet before chat waits for it.
    std::size_t room(ConnId conn) const override;
    static constexpr std::size_t kPeerQueueBytes = 32 * 1024;

private:
    EnetTransport(ENetHost* host, std::uint16_t port)
        : host_(host), port_(port), queued_(host->peerCount, 0) {}
    void handle(ServerCore& core, const ENetEvent& event);
    void skipBandwidthRecalculation();

    ENetHost* host_;
    std::uint16_t port_;
    ConnId nextId_ = 1;
    std::unordered_map<ConnId, ENetPeer*> peers_;
    ClosingPeers closing_;
    // Per ENet peer slot: bytes of our packets ENet still holds (queued, or sent and waiting for
    // the acknowledgement). Each packet takes its share back when ENet frees it. Never resized,
    // as the packets point into it.
    std::vector<std::size_t> queued_;
};

}  // namespace rl::server

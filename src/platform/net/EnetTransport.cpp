#include "platform/net/EnetTransport.h"

#include <mutex>

#include "platform/core/Log.h"

namespace rl {
// enet_initialize is process-wide; it is done once and never undone, since other hosts (a
// server in tests, the chat client) may still be alive.
bool InitialiseEnet() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = enet_initialize() == 0; });
    return ok;
}

EnetTransport::EnetTransport(ServerAddress server, std::string localHost)
    : server_(std::move(server)), localHost_(std::move(localHost)) {}

EnetTransport::~EnetTransport() {
    if (peer_) enet_peer_reset(peer_);
    if (host_) enet_host_destroy(host_);
}

bool EnetTransport::Connect() {
    if (host_ || !InitialiseEnet()) return false;
    ENetAddress local{};
    if (!localHost_.empty() && enet_address_set_host_ip(&local, localHost_.c_str()) != 0) return false;
    local.port = 0;
    host_ = enet_host_create(localHost_.empty() ? nullptr : &local, 1, kChannelCount, 0, 0);
    if (!host_) return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, server_.host.c_str()) != 0) {
        Log::Error("room service: cannot resolve " + server_.host);
        return false;
    }
    address.port = server_.port;
    peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
    if (!peer_) return false;
    // Once connected, a server silent for 10 seconds is gone.
    enet_peer_timeout(peer_, 0, 5000, 10000);
    connectStarted_ = std::chrono::steady_clock::now();
    return true;
}

void EnetTransport::Send(std::span<const uint8_t> bytes, Delivery delivery) {
    if (!peer_) return;
    const bool reliable = delivery == Delivery::Reliable;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    // Sent before the handshake ends, ENet queues it; on failure the packet stays ours.
    if (enet_peer_send(peer_, reliable ? kReliableChannel : kUnreliableChannel, packet) != 0)
        enet_packet_destroy(packet);
}

void EnetTransport::Poll(std::vector<TransportEvent>& out) {
    if (!host_) return;
    ENetEvent event;
    while (host_ && enet_host_service(host_, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                connected_ = true;
                out.push_back({TransportEvent::Kind::Connected, {}, 0});
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                out.push_back({TransportEvent::Kind::Received,
                               std::vector<uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength),
                               0});
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                out.push_back({TransportEvent::Kind::Disconnected, {}, event.data});
                peer_ = nullptr;
                connected_ = false;
                return;
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
    if (peer_ && !connected_ && std::chrono::steady_clock::now() - connectStarted_ > kConnectTimeout) {
        enet_peer_reset(peer_);
        peer_ = nullptr;
        out.push_back({TransportEvent::Kind::Disconnected, {}, 0});
        return;
    }
    if (host_) enet_host_flush(host_);
}

void EnetTransport::Flush() {
    if (host_) enet_host_flush(host_);
}

void EnetTransport::Disconnect() {
    if (peer_ && connected_) {
        // Reliable packets still queued go first, then the goodbye. ENet sends the goodbye only
        // once everything before it is acknowledged, so the host is serviced until the server
        // confirms it (one round trip), for a short while at most. Let go at once, the server
        // would only learn of the leave by its timeout, and the other player wait that long.
        enet_peer_disconnect_later(peer_, 0);
        const auto deadline = std::chrono::steady_clock::now() + kGoodbyeWait;
        ENetEvent event;
        while (peer_ && std::chrono::steady_clock::now() < deadline) {
            const int serviced = enet_host_service(host_, &event, 5);
            if (serviced < 0) break;
            if (serviced == 0) continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) peer_ = nullptr;
        }
    }
    if (peer_) {
        enet_peer_reset(peer_);
        peer_ = nullptr;
    }
    connected_ = false;
}

std::unique_ptr<ByteTransport> MakeEnetTransport(const ServerAddress& server, const std::string& localHost) {
    return std::make_unique<EnetTransport>(server, localHost);
}

double EnetTransport::RoundTripSeconds() const {
    return connected_ && peer_ ? peer_->roundTripTime / 1000.0 : 0.0;
}

}  // namespace rl

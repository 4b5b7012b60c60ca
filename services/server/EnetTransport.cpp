/*
 * Runs one ENet host on the caller's thread and translates between it and the core. service()
 * turns ENet events into onConnect, onReceive and onDisconnect calls, while send() and
 * disconnect() look the connection up in peers_ and leave their work queued in ENet until the next
 * service() or flush(). A connection closed by the core moves from peers_ to closing_, and the
 * core hears nothing more of it. queued_ tracks the bytes ENet holds per peer slot, which room()
 * turns into the space left.
 */
#include "server/EnetTransport.h"

#include <limits>
#include <vector>

#include "protocol/Codec.h"
#include "server/EnetSetup.h"
#include "server/ServerCore.h"

namespace rl::server {
namespace {

// ENet calls this when it frees a packet; userData points at the slot's entry in queued_, which
// must therefore outlive the packet.
void GiveBack(ENetPacket* packet) {
    if (packet->userData) *static_cast<std::size_t*>(packet->userData) -= packet->dataLength;
}

}  // namespace

std::unique_ptr<EnetTransport> EnetTransport::Listen(const std::string& host, std::uint16_t port, std::size_t peers,
                                                     std::string& error) {
    ENetAddress address;
    if (!StartEnetAt(host, port, address, error)) return nullptr;
    ENetHost* h = enet_host_create(&address, peers, proto::kChannelCount, 0, 0);
    if (!h) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + " (in use?)";
        enet_deinitialize();
        return nullptr;
    }
    ConfigureServerHost(h);
    // Asked for port 0, the system picks one, so the real port is read back from the socket.
    ENetAddress bound{};
    enet_socket_get_address(h->socket, &bound);
    return std::unique_ptr<EnetTransport>(new EnetTransport(h, bound.port));
}

EnetTransport::~EnetTransport() {
    enet_host_flush(host_);
    // Destroying the host frees the packets still queued, and GiveBack then writes to queued_,
    // which is still alive during this body.
    enet_host_destroy(host_);
    enet_deinitialize();
}

void EnetTransport::service(ServerCore& core, std::uint32_t timeoutMs) {
    skipBandwidthRecalculation();
    ENetEvent event;
    const int got = enet_host_service(host_, &event, timeoutMs);
    skipBandwidthRecalculation();
    if (got <= 0) return;
    handle(core, event);
    // Bounded so one busy moment cannot keep the loop from ticking.
    for (int i = 0; i < 10000 && enet_host_check_events(host_, &event) > 0; ++i) handle(core, event);
}

void EnetTransport::skipBandwidthRecalculation() { SkipBandwidthRecalculation(host_); }

void EnetTransport::handle(ServerCore& core, const ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const ConnId id = nextId_++;
            SetConn(event.peer, id);
            ConfigureServerPeer(event.peer, id);
            // Entered before onConnect, so the core can already send to or disconnect the id from
            // inside that call.
            peers_[id] = event.peer;
            char ip[64] = "?";
            enet_address_get_host_ip(&event.peer->address, ip, sizeof ip);
            core.onConnect(id, ip);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const ConnId id = ConnOf(event.peer);
            if (peers_.count(id)) {
                const auto channel = event.channelID == 1 ? proto::Channel::Sequenced : proto::Channel::Reliable;
                // The span points into the packet, which is destroyed right after, so the core
                // must copy what it keeps.
                core.onReceive(id, channel, {event.packet->data, event.packet->dataLength});
            }
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const ConnId id = ConnOf(event.peer);
            if (peers_.erase(id)) core.onDisconnect(id);
            closing_.erase(id);
            SetConn(event.peer, 0);
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
    }
}

void EnetTransport::send(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) {
    auto it = peers_.find(conn);
    if (it == peers_.end()) return;
    const bool reliable = channel == proto::Channel::Reliable;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    // The distance from the start of ENet's peer array is the slot: peers + 3 counts in
    // queued_[3].
    std::size_t& queued = queued_[static_cast<std::size_t>(it->second - host_->peers)];
    queued += packet->dataLength;
    packet->userData = &queued;
    packet->freeCallback = GiveBack;
    // On failure the packet is still ours; destroying it runs GiveBack, which undoes the addition
    // above.
    if (enet_peer_send(it->second, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
}

std::size_t EnetTransport::room(ConnId conn) const {
    auto it = peers_.find(conn);
    if (it == peers_.end()) return std::numeric_limits<std::size_t>::max();  // gone: sends go nowhere
    const std::size_t queued = queued_[static_cast<std::size_t>(it->second - host_->peers)];
    // With 30,000 bytes queued, 2,768 are left; at 40,000 the test gives 0 where the unsigned
    // subtraction would wrap.
    return queued >= kPeerQueueBytes ? 0 : kPeerQueueBytes - queued;
}

void EnetTransport::disconnect(ConnId conn, proto::Cause cause) {
    auto it = peers_.find(conn);
    if (it == peers_.end()) return;
    // Later: what is queued (the Goodbye) goes out first.
    enet_peer_disconnect_later(it->second, static_cast<enet_uint32>(cause));
    closing_[conn] = ClosingPeer{it->second, -1};
    peers_.erase(it);
}

void EnetTransport::flush(double nowSeconds) {
    enet_host_flush(host_);
    expire(nowSeconds);
}

void EnetTransport::expire(double nowSeconds) { ExpireClosingPeers(closing_, nowSeconds); }

}  // namespace rl::server

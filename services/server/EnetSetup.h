#pragma once
// How revline-server sets up its ENet hosts and peers, one host or several.
#include <enet/enet.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/Codec.h"

namespace rl::server {

// Starts ENet and reads the address a server listens on; on failure says why in `error` and
// leaves ENet as it was.
inline bool StartEnetAt(const std::string& host, std::uint16_t port, ENetAddress& address, std::string& error) {
    if (enet_initialize() != 0) {
        error = "ENet would not start";
        return false;
    }
    address = ENetAddress{};
    if (enet_address_set_host_ip(&address, host.c_str()) != 0 && enet_address_set_host(&address, host.c_str()) != 0) {
        error = "not a host address: " + host;
        enet_deinitialize();
        return false;
    }
    address.port = port;
    return true;
}

// Nothing a client may send is larger than a server's biggest message; a peer may not park more
// than a megabyte of half-received data with us. One socket serves thousands of clients: ENet's
// 256 KiB buffers would overflow on the first busy moment (a chat line fanned out to a thousand
// subscribers). The system's maximum caps these.
inline void ConfigureServerHost(ENetHost* host) {
    host->maximumPacketSize = proto::kMaxServerMessageBytes;
    host->maximumWaitingData = 1024 * 1024;
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
}

// ENet pings a peer that has nothing reliable in flight every 500 ms, and rider streams are
// unreliable, so every peer is pinged; peers that connected in one burst are pinged in one burst,
// and each burst holds up the streams behind it. Our pings come less often and each peer on its
// own beat. Well inside ENet's five-second timeout, so a dead peer is still found.
//
// ENet's throttle drops unreliable packets at random once a reliable round trip came back slower
// than the last, and only reliable acknowledgements raise it again, so a busy moment (a crowd
// joining) left rider streams losing one update in ten long after. Streams are small and bounded
// per peer by the transport's room(); they are not thinned.
inline void ConfigureServerPeer(ENetPeer* peer, std::uint32_t conn) {
    enet_peer_ping_interval(peer, 1500 + static_cast<std::uint32_t>(conn * 7919 % 1000));
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

// After any connect ENet sends every connected peer a reliable bandwidth-limit command at its
// next once-a-second check: with thousands of peers and players arriving all the time, a burst of
// thousands of commands and their acknowledgements each second, stalling the streams behind it.
// Our hosts never limit bandwidth, so each command only repeats the "unlimited" the peer had in
// its connect handshake.
inline void SkipBandwidthRecalculation(ENetHost* host) {
    if (host->incomingBandwidth == 0 && host->outgoingBandwidth == 0) host->recalculateBandwidthLimits = 0;
}

// ENet's per-peer data holds the connection id (0: none).
inline std::uint32_t ConnOf(const ENetPeer* peer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(peer->data));
}
inline void SetConn(ENetPeer* peer, std::uint32_t conn) {
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(conn));
}

// A peer that does not acknowledge its disconnect within this time is dropped.
inline constexpr double kLingerSeconds = 2.0;

// A connection we closed, waiting for its peer to acknowledge.
struct ClosingPeer {
    ENetPeer* peer;
    double deadline;  // < 0 until the first pass after the close sees it
};
using ClosingPeers = std::unordered_map<std::uint32_t, ClosingPeer>;

// Starts each new close's linger and drops the peers whose linger is over (a peer slot that
// already serves another connection is left to it).
inline void ExpireClosingPeers(ClosingPeers& closing, double nowSeconds) {
    std::vector<std::uint32_t> overdue;
    for (auto& [id, c] : closing) {
        if (c.deadline < 0) c.deadline = nowSeconds + kLingerSeconds;
        else if (nowSeconds > c.deadline) overdue.push_back(id);
    }
    for (std::uint32_t id : overdue) {
        ENetPeer* peer = closing[id].peer;
        if (ConnOf(peer) == id) {
            SetConn(peer, 0);
            enet_peer_reset(peer);
        }
        closing.erase(id);
    }
}

// ENet numbers a host's peers with 12 bits.
inline constexpr std::size_t kMaxPeersPerHost = 4095;

}  // namespace rl::server

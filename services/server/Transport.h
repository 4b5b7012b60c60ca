#pragma once
// What the server core sends through. The ENet transport implements it for revline-server; the
// client layer's loopback service and the tests implement it in memory.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "protocol/Kinds.h"

namespace rl::server {

using ConnId = std::uint32_t;
// Connection ids of WebSocket players carry this bit, ENet's never: the one place that must know
// (a cluster's redirect gives each player an address of its own transport).
inline constexpr ConnId kWebSocketConnBit = 0x80000000u;
inline constexpr bool IsWebSocketConn(ConnId conn) { return (conn & kWebSocketConnBit) != 0; }

class Transport {
public:
    virtual ~Transport() = default;
    virtual void send(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) = 0;
    // Closes the connection after what was sent so far; the core forgets it at once and ignores a
    // later onDisconnect for it.
    virtual void disconnect(ConnId conn, proto::Cause cause) = 0;
    // A paced transport sends at the end of each pass and says how many more bytes a connection
    // takes now; what does not fit waits with the sender. The in-memory ones take everything.
    virtual bool paced() const { return false; }
    virtual std::size_t room(ConnId) const { return std::numeric_limits<std::size_t>::max(); }
};

}  // namespace rl::server

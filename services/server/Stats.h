#pragma once
// The server's counters, written as JSON to the stats file when it stops.
#include <cstdint>
#include <map>
#include <string>

namespace rl::server {

struct Stats {
    std::uint64_t connectionsAccepted = 0;   // said a valid Hello
    std::uint64_t connectionsOpened = 0;     // transport connections
    std::uint64_t connectionsPeak = 0;
    std::uint64_t roomsCreated = 0;
    std::uint64_t roomsPeak = 0;
    std::uint64_t messagesReceived = 0;
    std::uint64_t messagesRelayed = 0;       // deliveries of one client's message to a client
    std::map<std::string, std::uint64_t> droppedByKind;   // "StreamState", "malformed:bad-field", ...
    std::map<std::string, std::uint64_t> deniedByCause;   // refused requests
    std::map<std::string, std::uint64_t> cutOffByCause;   // connections the server closed

    std::string ToJson() const;
};

}  // namespace rl::server

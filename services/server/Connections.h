#pragma once
// The connected clients, what each one is doing, and the per-address bookkeeping (connection
// counts, connection rate, shared rate buckets, failed friend-room guesses).
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/RateLimits.h"
#include "server/Transport.h"

namespace rl::server {

class Room;

struct AddressState {
    int connections = 0;
    TokenBucket connectRate;
    RateBuckets rates;  // the classes that count per address
    TokenBucket guesses;
    double lastSeen = 0;
};

// A Hello waiting for the other nodes' word on its user id keeps its token here, and what the
// client sends meanwhile (bounded), to be handled once the answer is in.
struct PendingHello {
    std::string token;
    std::vector<std::pair<proto::Channel, std::vector<std::uint8_t>>> early;
};

// The figures of the buckets every connection has beside its message rates; one table for all,
// each connection keeps only the levels.
struct ToleranceTable {
    RateLimit malformed, flood, guesses;
};

// Laid out for size: a node holds tens of thousands of these.
struct Connection {
    ConnId id = 0;
    std::int32_t actor = 0;
    double openedAt = 0;
    Room* room = nullptr;
    AddressState* site = nullptr;
    const ToleranceTable* tolerance = nullptr;
    // The channel's name in the chat's table; nullptr when not subscribed.
    const std::string* chatChannel = nullptr;
    // Set while the other nodes are asked whether its user id is free.
    std::unique_ptr<PendingHello> pending;
    std::uint16_t protocolVersion = 0;  // the one its Hello spoke
    bool greeted = false;  // said a valid Hello
    bool inLobby = false;
    std::string userId;    // bound to the install's token
    RateBuckets rates;
    BucketLevel malformed, flood, guesses;

    const std::string& address() const { return *address_; }
    bool verifying() const { return pending != nullptr; }
    // Bad messages and rate-limited ones are tolerated up to a point.
    bool tolerateMalformed(double now) { return malformed.take(now, tolerance->malformed.perSecond, tolerance->malformed.burst); }
    bool tolerateFlood(double now) { return flood.take(now, tolerance->flood.perSecond, tolerance->flood.burst); }
    // A failed friend-room join counts against the connection and its address.
    bool mayGuess(double now) {
        return guesses.available(now, tolerance->guesses.perSecond, tolerance->guesses.burst) && site->guesses.available(now);
    }
    void countGuess(double now) {
        guesses.take(now, tolerance->guesses.perSecond, tolerance->guesses.burst), site->guesses.take(now);
    }

private:
    friend class Connections;
    const std::string* address_ = nullptr;  // the key of its site in the address table
};

// What the command line puts over the content's figures (operators, load tests).
struct AddressLimits {
    std::optional<int> maxPerAddress;   // 0: no limit
    std::optional<double> connectRate;  // new connections per second and address, burst 2x; 0: no limit
    double rateScale = 1;               // multiplies every message rate limit (load tests raise it)
};

class Connections {
public:
    Connections(const ClientLimits& limits, const AddressLimits& overrides);
    // The buckets point at the tables here.
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;
    // Registers a new transport connection; nullptr when its address is over a limit.
    Connection* open(ConnId id, const std::string& address, double now);
    void close(ConnId id, double now);
    Connection* find(ConnId id);
    std::size_t size() const { return byId_.size(); }
    std::size_t greeted() const { return greeted_; }
    void markGreeted(Connection& c) { c.greeted = true, ++greeted_; }
    // Forgets addresses that have had no connection for a while.
    void prune(double now);
    template <class F> void forEach(F f) {
        for (auto& [id, c] : byId_) f(c);
    }

private:
    ClientLimits limits_;
    double rateScale_ = 1;
    RateTable perConnection_, perAddress_;  // scaled, shared by every connection's and address's buckets
    ToleranceTable tolerance_;
    std::map<ConnId, Connection> byId_;  // in the node itself: one allocation a connection
    std::unordered_map<std::string, AddressState> sites_;
    std::size_t greeted_ = 0;
};

}  // namespace rl::server

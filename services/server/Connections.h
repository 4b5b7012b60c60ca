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

struct Connection {
    ConnId id = 0;
    std::string address;
    double openedAt = 0;
    bool greeted = false;  // said a valid Hello
    std::uint16_t protocolVersion = 0;  // the one its Hello spoke
    std::string userId;    // bound to the install's token
    Room* room = nullptr;
    std::int32_t actor = 0;
    bool inLobby = false;
    std::string chatChannel;  // "" when not subscribed
    // Said Hello while the other nodes are asked whether its user id is free: what it sends
    // meanwhile waits here (bounded) and is handled once the answer is in.
    bool verifying = false;
    std::string pendingToken;  // until then
    std::vector<std::pair<proto::Channel, std::vector<std::uint8_t>>> early;
    RateBuckets rates;
    TokenBucket malformed;
    TokenBucket flood;
    TokenBucket guesses;
    AddressState* site = nullptr;

    // A failed friend-room join counts against the connection and its address.
    bool mayGuess(double now) { return guesses.available(now) && site->guesses.available(now); }
    void countGuess(double now) { guesses.take(now), site->guesses.take(now); }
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
        for (auto& [id, c] : byId_) f(*c);
    }

private:
    ClientLimits limits_;
    double rateScale_ = 1;
    RateTable perConnection_, perAddress_;  // scaled, shared by every connection's and address's buckets
    std::map<ConnId, std::unique_ptr<Connection>> byId_;
    std::unordered_map<std::string, AddressState> sites_;
    std::size_t greeted_ = 0;
};

}  // namespace rl::server

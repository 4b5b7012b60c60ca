#pragma once
// Token buckets for every kind of request a client can repeat, and every figure the server
// limits its clients by: per connection, and per address for the few things that cost the
// server more than one room's worth of work.
#include <array>
#include <cstddef>
#include <optional>

#include "protocol/Kinds.h"

namespace rl::server {

// What a bucket holds now, apart from its rate and burst (which many buckets share).
struct BucketLevel {
    double tokens = 0, last = -1;
    // Refills by the time since the last call, then says whether a token is there.
    bool available(double now, double rate, double burst);
    bool take(double now, double rate, double burst);
};

class TokenBucket {
public:
    TokenBucket() = default;
    TokenBucket(double perSecond, double burst) : rate_(perSecond), burst_(burst), level_{burst, -1} {}
    // Takes one token if there is one; refills by the time since the last call first.
    bool take(double now) { return level_.take(now, rate_, burst_); }
    // Whether a token is there, without taking it.
    bool available(double now) { return level_.available(now, rate_, burst_); }
    // Refilled to its burst: the same as a fresh bucket, so it may be forgotten.
    bool full(double now) { return available(now) && level_.tokens >= burst_; }
    // Gives back a token (a refused request that should not count).
    void refund() { level_.tokens = level_.tokens + 1 > burst_ ? burst_ : level_.tokens + 1; }

private:
    double rate_ = 0, burst_ = 0;
    BucketLevel level_;
};

enum class RateClass : std::size_t { Chat, Subscribe, Writes, Calls, Streams, Objects, Joins, Pings, Count };
inline constexpr std::size_t kRateClassCount = static_cast<std::size_t>(RateClass::Count);

// The class a client's message is counted in; nullopt for Hello.
std::optional<RateClass> RateClassOf(proto::Kind kind);
const char* RateClassName(RateClass c);
// Chat fans out to a whole channel, a subscribe sends a history, joins and lobby visits send
// room lists: these also count against the sender's address. Everything else stays inside one
// room and is bound per connection only, so players behind one carrier address do not share it.
bool CountsPerAddress(RateClass c);

struct RateLimit {
    double perSecond = 0, burst = 0;
};
using RateTable = std::array<RateLimit, kRateClassCount>;

struct ClientLimits {
    // Indexed by RateClass. Streams allow the rider and both crash objects at 20 Hz with room to spare.
    RateTable perConnection{{
        {2, 5},      // Chat
        {2, 6},      // Subscribe
        {20, 40},    // Writes
        {30, 60},    // Calls
        {200, 400},  // Streams
        {10, 20},    // Objects
        {2, 6},      // Joins
        {50, 100},   // Pings
    }};
    // An address's shared buckets, for the classes that count per address, at this many times
    // a connection's figures.
    double sharedAddressFactor = 16;
    int maxConnectionsPerAddress = 512;  // a player holds two (rooms and chat); 0: no limit
    // A bucket: a whole carrier address may reconnect in a wave, a storm is still cut.
    RateLimit newConnectionsPerAddress{20, 100};
    // Failed friend-room joins: guesses at six-digit ids.
    RateLimit failedJoinsPerConnection{1.0 / 6.0, 10};
    RateLimit failedJoinsPerAddress{1, 60};
    // How much bad behaviour a connection may show before it is cut off.
    RateLimit malformedMessagesTolerated{0.1, 10};
    RateLimit rateLimitedMessagesTolerated{5, 50};
};

inline TokenBucket BucketOf(const RateLimit& limit, double scale = 1.0) {
    return TokenBucket(limit.perSecond * scale, limit.burst * scale);
}

// A bucket per class over one table of rates, already scaled, that outlives them (every
// connection's buckets share one table: a connection keeps only its levels).
class RateBuckets {
public:
    RateBuckets() = default;
    explicit RateBuckets(const RateTable& scaled);
    bool take(RateClass c, double now) {
        const std::size_t i = static_cast<std::size_t>(c);
        return levels_[i].take(now, (*table_)[i].perSecond, (*table_)[i].burst);
    }

private:
    const RateTable* table_ = nullptr;
    std::array<BucketLevel, kRateClassCount> levels_;
};

inline RateTable Scaled(const RateTable& table, double scale) {
    RateTable out = table;
    for (auto& limit : out) limit = {limit.perSecond * scale, limit.burst * scale};
    return out;
}

}  // namespace rl::server

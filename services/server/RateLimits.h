#pragma once
// Token buckets for every kind of request a client can repeat, and every figure the server
// limits its clients by: per connection, and per address for the few things that cost the
// server more than one room's worth of work.
#include <array>
#include <cstddef>
#include <optional>

#include "protocol/Kinds.h"

namespace rl::server {

class TokenBucket {
public:
    TokenBucket() = default;
    TokenBucket(double perSecond, double burst) : rate_(perSecond), burst_(burst), tokens_(burst) {}
    // Takes one token if there is one; refills by the time since the last call first.
    bool take(double now);
    // Whether a token is there, without taking it.
    bool available(double now);
    // Refilled to its burst: the same as a fresh bucket, so it may be forgotten.
    bool full(double now) { return available(now) && tokens_ >= burst_; }
    // Gives back a token (a refused request that should not count).
    void refund() { tokens_ = tokens_ + 1 > burst_ ? burst_ : tokens_ + 1; }

private:
    double rate_ = 0, burst_ = 0, tokens_ = 0, last_ = -1;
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

class RateBuckets {
public:
    RateBuckets() = default;
    RateBuckets(const RateTable& table, double scale);
    bool take(RateClass c, double now) { return buckets_[static_cast<std::size_t>(c)].take(now); }

private:
    std::array<TokenBucket, kRateClassCount> buckets_;
};

}  // namespace rl::server

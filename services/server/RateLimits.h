#pragma once
// Token buckets for every kind of request a client can repeat, per client and per address.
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

// An address gets the same buckets at this many times a client's rate.
inline constexpr double kAddressRateFactor = 8.0;

class RateBuckets {
public:
    explicit RateBuckets(double factor = 1.0);
    bool take(RateClass c, double now) { return buckets_[static_cast<std::size_t>(c)].take(now); }

private:
    std::array<TokenBucket, kRateClassCount> buckets_;
};

// How much bad behaviour a client may show before it is cut off.
inline constexpr double kMalformedTolerance = 10, kMalformedForgivenPerSecond = 0.1;
inline constexpr double kFloodTolerance = 50, kFloodForgivenPerSecond = 5;
// Failed joins of an address (friend-room id guesses).
inline constexpr double kGuessTolerance = 10, kGuessesForgivenPerSecond = 1.0 / 6.0;

}  // namespace rl::server

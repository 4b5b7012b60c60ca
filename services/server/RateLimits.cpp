#include "server/RateLimits.h"

namespace rl::server {
namespace {

struct Limit {
    double perSecond, burst;
};
// Indexed by RateClass. Streams allow the rider and both crash objects at 20 Hz with room to spare.
constexpr std::array<Limit, kRateClassCount> kLimits{{
    {2, 5},      // Chat
    {2, 6},      // Subscribe
    {20, 40},    // Writes
    {30, 60},    // Calls
    {200, 400},  // Streams
    {10, 20},    // Objects
    {2, 6},      // Joins
    {50, 100},   // Pings
}};

}  // namespace

bool TokenBucket::available(double now) {
    if (last_ >= 0 && now > last_) {
        tokens_ += (now - last_) * rate_;
        if (tokens_ > burst_) tokens_ = burst_;
    }
    if (now > last_) last_ = now;
    return tokens_ >= 1;
}

bool TokenBucket::take(double now) {
    if (!available(now)) return false;
    tokens_ -= 1;
    return true;
}

std::optional<RateClass> RateClassOf(proto::Kind kind) {
    using proto::Kind;
    switch (kind) {
        case Kind::ChatPublish: return RateClass::Chat;
        case Kind::ChatSubscribe:
        case Kind::ChatUnsubscribe: return RateClass::Subscribe;
        case Kind::SetProperties: return RateClass::Writes;
        case Kind::CallRpc: return RateClass::Calls;
        case Kind::StreamState:
        case Kind::SyncTransform: return RateClass::Streams;
        case Kind::Instantiate:
        case Kind::Destroy: return RateClass::Objects;
        case Kind::JoinLobby:
        case Kind::LeaveLobby:
        case Kind::CreateRoom:
        case Kind::JoinRoom:
        case Kind::JoinWithTicket:
        case Kind::LeaveRoom: return RateClass::Joins;
        case Kind::Ping: return RateClass::Pings;
        default: return std::nullopt;
    }
}

const char* RateClassName(RateClass c) {
    constexpr const char* names[] = {"chat", "subscribe", "writes", "calls", "streams", "objects", "joins", "pings"};
    return c < RateClass::Count ? names[static_cast<std::size_t>(c)] : "?";
}

RateBuckets::RateBuckets(double factor) {
    for (std::size_t i = 0; i < kRateClassCount; ++i)
        buckets_[i] = TokenBucket(kLimits[i].perSecond * factor, kLimits[i].burst * factor);
}

}  // namespace rl::server

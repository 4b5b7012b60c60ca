/*
 * Refills and spends token buckets by elapsed time, sorts client messages into the classes those
 * buckets are kept for, and says which classes also count against the sender's address.
 */
#include "server/RateLimits.h"

namespace rl::server {

bool BucketLevel::available(double now, double rate, double burst) {
    // A negative last marks a bucket not yet used, so its first call only starts the clock. At
    // rate 2 and burst 5, an empty bucket asked 1.5 s later holds 3 tokens; after 10 s it holds 5,
    // not 20.
    if (last >= 0 && now > last) {
        tokens += (now - last) * rate;
        if (tokens > burst) tokens = burst;
    }
    // A clock that stands still or steps back adds nothing and does not move last back, so no
    // stretch of time is credited twice.
    if (now > last) last = now;
    return tokens >= 1;
}

bool BucketLevel::take(double now, double rate, double burst) {
    if (!available(now, rate, burst)) return false;
    tokens -= 1;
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
        case Kind::LeaveRoom:
        case Kind::QueueQuickMatch:
        case Kind::LeaveQuickMatch: return RateClass::Joins;
        // A board or a league table costs a query: counted with the subscriptions, per address too.
        case Kind::GetBoard:
        case Kind::GetLeague: return RateClass::Subscribe;
        case Kind::GrantPaid: return RateClass::Writes;
        case Kind::Ping: return RateClass::Pings;
        default: return std::nullopt;
    }
}

const char* RateClassName(RateClass c) {
    constexpr const char* names[] = {"chat", "subscribe", "writes", "calls", "streams", "objects", "joins", "pings"};
    return c < RateClass::Count ? names[static_cast<std::size_t>(c)] : "?";
}

bool CountsPerAddress(RateClass c) {
    return c == RateClass::Chat || c == RateClass::Subscribe || c == RateClass::Joins;
}

RateBuckets::RateBuckets(const RateTable& scaled) : table_(&scaled) {
    // Each class starts full and unused; table_ keeps only the address of the caller's table.
    for (std::size_t i = 0; i < kRateClassCount; ++i) levels_[i] = {scaled[i].burst, -1};
}

}  // namespace rl::server

#pragma once
// Binds each user id to the token of the install that first used it, so nobody else can speak
// under that id. The bindings live in a store that never gives one up; this keeps who is online
// and how fast each address makes new user ids.
#include <cstddef>
#include <string>
#include <unordered_map>

#include "server/BindingStore.h"
#include "server/RateLimits.h"

namespace rl::server {

struct IdentityLimits {
    // New user ids one address may bind: a player makes one per install, a flood of them only
    // fills the store. perSecond 0: no limit (load tests).
    RateLimit newPerAddress{60.0 / 3600.0, 120};
};

class Identities {
public:
    enum class Claim { Bound, Taken, Full, TooMany, Failed };

    Identities(BindingStore& store, IdentityLimits limits = {}) : store_(store), limits_(limits) {}
    // Bound when userId is bound to this token or was free and is now bound to it; marks it online.
    Claim claim(const std::string& userId, const std::string& token, const std::string& address, double now);
    void release(const std::string& userId);
    std::size_t size() { return store_.size(); }
    // Players online: user ids with at least one connection (an install's room and chat clients
    // are one player).
    std::size_t online() const { return online_.size(); }
    bool isOnline(const std::string& userId) const { return online_.count(userId) > 0; }
    template <class F> void forEachOnline(F f) const {
        for (const auto& entry : online_) f(entry.first);
    }

private:
    bool mayBindFrom(const std::string& address, double now);
    void pruneAddresses(double now);

    BindingStore& store_;
    IdentityLimits limits_;
    std::unordered_map<std::string, int> online_;  // user id -> connections
    std::unordered_map<std::string, TokenBucket> newIds_;  // address -> its bucket of new user ids
    double lastPrune_ = 0;
};

}  // namespace rl::server

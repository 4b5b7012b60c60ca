/*
 * Decides whether a connection may use a user id and counts the connections behind each id that is
 * online. claim() compares the token's digest with the stored one, or binds a free id if the
 * address's bucket allows it. Each Bound result must be matched by one release(), or the id stays
 * online.
 */
#include "server/Identities.h"

namespace rl::server {

Identities::Claim Identities::claim(const std::string& userId, const std::string& token, const std::string& address,
                                    double now) {
    const Digest digest = Sha256(token);
    if (const auto held = store_.find(userId)) {
        if (!SameDigest(*held, digest)) return Claim::Taken;
    } else {
        // The allowance is spent before the store is asked, so a bind that ends in Full or Failed
        // uses it up too.
        if (!mayBindFrom(address, now)) return Claim::TooMany;
        switch (store_.add(userId, digest, address)) {
            case BindingStore::Added::Bound: break;
            case BindingStore::Added::Full: return Claim::Full;
            case BindingStore::Added::Failed: return Claim::Failed;
        }
    }
    ++online_[userId];
    return Claim::Bound;
}

void Identities::release(const std::string& userId) {
    auto it = online_.find(userId);
    // With two connections, the first release leaves 1 and the second removes the id.
    if (it != online_.end() && --it->second <= 0) online_.erase(it);
}

bool Identities::mayBindFrom(const std::string& address, double now) {
    if (limits_.newPerAddress.perSecond <= 0) return true;
    pruneAddresses(now);
    auto [it, fresh] = newIds_.try_emplace(address);
    if (fresh) it->second = BucketOf(limits_.newPerAddress);
    return it->second.take(now);
}

void Identities::pruneAddresses(double now) {
    // A bucket that has filled up again is the same as a fresh one: forgetting it changes nothing.
    if (now - lastPrune_ < 60) return;
    lastPrune_ = now;
    for (auto it = newIds_.begin(); it != newIds_.end();) {
        if (it->second.full(now)) it = newIds_.erase(it);
        else ++it;
    }
}

}  // namespace rl::server

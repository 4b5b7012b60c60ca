/*
 * Admits connections and keeps the counts and rate buckets they share by address. open finds or
 * makes the address's record, checks its limits, then gives the connection a pointer to it; close
 * lowers the counts, and prune erases only records without connections, so no live pointer
 * dangles. Those pointers also survive rehashing, as an unordered_map never moves its elements.
 */
#include "server/Connections.h"

#include <vector>

namespace rl::server {

Connections::Connections(const ClientLimits& limits, const AddressLimits& overrides)
    : limits_(limits), rateScale_(overrides.rateScale), perConnection_(Scaled(limits.perConnection, rateScale_)),
      perAddress_(Scaled(limits.perConnection, limits.sharedAddressFactor * rateScale_)),
      tolerance_{limits.malformedMessagesTolerated, limits.rateLimitedMessagesTolerated, limits.failedJoinsPerConnection} {
    if (overrides.maxPerAddress) limits_.maxConnectionsPerAddress = *overrides.maxPerAddress;
    // A rate of 5 gives a burst of 10; 0 turns the rate check in open off.
    if (overrides.connectRate) limits_.newConnectionsPerAddress = {*overrides.connectRate, 2 * *overrides.connectRate};
}

Connection* Connections::open(ConnId id, const std::string& address, double now) {
    auto [it, fresh] = sites_.try_emplace(address);
    AddressState& site = it->second;
    const bool rateLimited = limits_.newConnectionsPerAddress.perSecond > 0;
    if (fresh) {
        if (rateLimited) site.connectRate = BucketOf(limits_.newConnectionsPerAddress);
        site.rates = RateBuckets(perAddress_);
        site.guesses = BucketOf(limits_.failedJoinsPerAddress);
    }
    // Refused attempts count as activity too, so an address that keeps trying keeps its record and
    // its drained bucket.
    site.lastSeen = now;
    if (rateLimited && !site.connectRate.take(now)) return nullptr;
    // Checked after the rate, so an attempt refused here has still spent a token.
    if (limits_.maxConnectionsPerAddress > 0 && site.connections >= limits_.maxConnectionsPerAddress) return nullptr;
    ++site.connections;
    Connection& c = byId_.try_emplace(id).first->second;
    c.id = id;
    c.address_ = &it->first;
    c.openedAt = now;
    c.site = &site;
    c.tolerance = &tolerance_;
    c.rates = RateBuckets(perConnection_);
    // Full at the start, as a fresh bucket is.
    c.malformed.tokens = tolerance_.malformed.burst;
    c.flood.tokens = tolerance_.flood.burst;
    c.guesses.tokens = tolerance_.guesses.burst;
    return &c;
}

void Connections::close(ConnId id, double now) {
    auto it = byId_.find(id);
    // An id that open refused was not stored, so closing it changes no count.
    if (it == byId_.end()) return;
    if (it->second.greeted) --greeted_;
    it->second.site->connections--;
    it->second.site->lastSeen = now;
    byId_.erase(it);
}

Connection* Connections::find(ConnId id) {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &it->second;
}

void Connections::prune(double now) {
    // Kept a minute after the last connection, so reconnecting does not reset an address's buckets.
    for (auto it = sites_.begin(); it != sites_.end();) {
        if (it->second.connections == 0 && now - it->second.lastSeen > 60) it = sites_.erase(it);
        else ++it;
    }
}

}  // namespace rl::server

#include "server/Connections.h"

#include <vector>

namespace rl::server {

Connection* Connections::open(ConnId id, const std::string& address, double now) {
    auto [it, fresh] = sites_.try_emplace(address);
    AddressState& site = it->second;
    if (fresh) {
        if (limits_.connectRate > 0) site.connectRate = TokenBucket(limits_.connectRate, 2 * limits_.connectRate);
        site.rates = RateBuckets(kAddressRateFactor * limits_.rateScale);
    }
    site.lastSeen = now;
    if (limits_.connectRate > 0 && !site.connectRate.take(now)) return nullptr;
    if (limits_.maxPerAddress > 0 && site.connections >= limits_.maxPerAddress) return nullptr;
    ++site.connections;
    auto c = std::make_unique<Connection>();
    c->id = id;
    c->address = address;
    c->openedAt = now;
    c->site = &site;
    c->rates = RateBuckets(limits_.rateScale);
    Connection* raw = c.get();
    byId_[id] = std::move(c);
    return raw;
}

void Connections::close(ConnId id, double now) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    if (it->second->greeted) --greeted_;
    it->second->site->connections--;
    it->second->site->lastSeen = now;
    byId_.erase(it);
}

Connection* Connections::find(ConnId id) {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second.get();
}

void Connections::prune(double now) {
    // Kept a minute after the last connection, so reconnecting does not reset an address's buckets.
    for (auto it = sites_.begin(); it != sites_.end();) {
        if (it->second.connections == 0 && now - it->second.lastSeen > 60) it = sites_.erase(it);
        else ++it;
    }
}

}  // namespace rl::server

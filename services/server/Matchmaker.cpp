#include "server/Matchmaker.h"

#include <algorithm>
#include <cstdlib>

namespace rl::server {

double Matchmaker::Window(double waitedSeconds) { return 50.0 + 25.0 * std::max(0.0, waitedSeconds); }

void Matchmaker::add(QueuedPlayer player) {
    auto it = byConn_.find(player.conn);
    if (it != byConn_.end()) {
        player.since = it->second.player.since;
        erase(player.conn);
    }
    const ConnId conn = player.conn;
    const std::uint64_t order = nextOrder_++;
    ratingSlot_[conn] = byRating_.emplace(player.rating, conn);
    byArrival_.emplace(order, conn);
    byConn_.emplace(conn, Entry{std::move(player), order});
}

bool Matchmaker::remove(ConnId conn) {
    if (!byConn_.count(conn)) return false;
    erase(conn);
    return true;
}

void Matchmaker::erase(ConnId conn) {
    auto it = byConn_.find(conn);
    byArrival_.erase(it->second.order);
    byRating_.erase(ratingSlot_.at(conn));
    ratingSlot_.erase(conn);
    byConn_.erase(it);
}

std::vector<Matchmaker::Pair> Matchmaker::match(double now) {
    std::vector<Pair> pairs;
    for (auto arrival = byArrival_.begin(); arrival != byArrival_.end();) {
        const ConnId conn = arrival->second;
        ++arrival;  // the entry may go below
        const QueuedPlayer& p = byConn_.at(conn).player;
        const auto self = ratingSlot_.at(conn);
        // The nearest rating on either side of this player's slot.
        auto best = byRating_.end();
        if (self != byRating_.begin()) best = std::prev(self);
        if (auto above = std::next(self); above != byRating_.end())
            if (best == byRating_.end() || std::abs(above->first - p.rating) < std::abs(best->first - p.rating)) best = above;
        if (best == byRating_.end() || std::abs(best->first - p.rating) > Window(now - p.since)) continue;
        const ConnId other = best->second;
        if (arrival != byArrival_.end() && arrival->second == other) ++arrival;
        pairs.push_back(Pair{p, byConn_.at(other).player});
        erase(conn);
        erase(other);
    }
    return pairs;
}

}  // namespace rl::server

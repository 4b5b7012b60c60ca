#pragma once
// The quick-match queue: pairs players whose ratings are close, and widens what "close" means
// the longer a player waits, so nobody waits for ever for a perfect opponent. The window is
// 50 rating points at once and 25 more each second waited, without end: after 38 s it spans
// 1000 points, after two minutes the whole ladder, so even the lone top rider gets a race.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/Transport.h"

namespace rl::server {

struct QueuedPlayer {
    ConnId conn = 0;
    std::string userId;
    std::int32_t rating = 0;
    std::int32_t balance = 0;
    double since = 0;
};

class Matchmaker {
public:
    static double Window(double waitedSeconds);

    // Queues a connection (again: its entry is replaced, its wait kept).
    void add(QueuedPlayer player);
    // Takes a connection out at once; false when it was not queued.
    bool remove(ConnId conn);
    bool queued(ConnId conn) const { return byConn_.count(conn) > 0; }
    std::size_t size() const { return byConn_.size(); }

    struct Pair {
        QueuedPlayer a, b;  // a waited longer
    };
    // Pairs whom it can, longest waiting first, each with the nearest rating within the window
    // of the one who waited longer; the paired leave the queue.
    std::vector<Pair> match(double now);

private:
    struct Entry {
        QueuedPlayer player;
        std::uint64_t order;  // arrival, for longest waiting first
    };
    using ByRating = std::multimap<std::int32_t, ConnId>;
    void erase(ConnId conn);

    std::unordered_map<ConnId, Entry> byConn_;
    ByRating byRating_;
    std::map<std::uint64_t, ConnId> byArrival_;
    std::unordered_map<ConnId, ByRating::iterator> ratingSlot_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace rl::server

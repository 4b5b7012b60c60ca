#pragma once
// The ranked ladder in the cluster's Redis, so that every node sees the same ratings, leagues
// and boards: players in hashes, ratings, best times and division points in sorted sets, every
// key under one hash tag ({ladder}) so that a race is written by one script, whole, on a Redis
// Cluster too. The weekly reset runs on one node at a time (a lock with an expiry) and is safe
// to run again after a crash half-way. It talks to Redis synchronously: run it behind a
// ThreadedLadder, never on the loop.
#include <string>
#include <utility>
#include <vector>

#include "server/Ladder.h"

struct redisContext;
struct redisReply;

namespace rl::server {

class RedisLadder final : public Ladder {
public:
    // With Sentinels, the primary is asked of them at every (re)connect, so a failover is followed.
    RedisLadder(std::string host, int port, int db, std::string nodeId,
                std::vector<std::pair<std::string, int>> sentinels = {}, std::string masterName = {});
    ~RedisLadder() override;
    RedisLadder(const RedisLadder&) = delete;
    RedisLadder& operator=(const RedisLadder&) = delete;

    LadderPlayer player(const std::string& userId) override;
    std::optional<RaceRatings> record(const RefereedRace& race) override;
    BoardPage board(const BoardQuery& query) override;
    LeagueTable league(const std::string& userId, std::int64_t now) override;
    std::size_t closeWeeks(std::int64_t now) override;
    std::vector<Grant> unpaidGrants(const std::string& userId) override;
    bool markPaid(const std::string& userId, const std::string& grantId) override;

private:
    struct Reply;
    bool connected();
    bool askSentinels();
    Reply command(const std::vector<std::string>& args);
    std::vector<Reply> pipeline(const std::vector<std::vector<std::string>>& commands);
    void fillNames(std::vector<BoardRow>& rows);
    std::optional<BoardRow> ownRow(const std::string& key, const std::string& userId, bool highFirst);
    bool closeWeek(std::int64_t week);

    std::string host_;
    int port_, db_;
    std::string nodeId_;
    std::vector<std::pair<std::string, int>> sentinels_;
    std::string masterName_;
    redisContext* context_ = nullptr;
};

}  // namespace rl::server

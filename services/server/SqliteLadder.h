#pragma once
// The ranked ladder in the server's database. Every change is one transaction: a race is
// counted whole (both ratings, both league rows, the best times) or not at all.
#include "server/Database.h"
#include "server/Ladder.h"

namespace rl::server {

class SqliteLadder final : public Ladder {
public:
    explicit SqliteLadder(Database& db) : db_(db) {}
    LadderPlayer player(const std::string& userId) override;
    std::optional<RaceRatings> record(const RefereedRace& race) override;
    BoardPage board(const BoardQuery& query) override;
    LeagueTable league(const std::string& userId, std::int64_t now) override;
    std::size_t closeWeeks(std::int64_t now) override;
    std::vector<Grant> unpaidGrants(const std::string& userId) override;
    bool markPaid(const std::string& userId, const std::string& grantId) override;

private:
    bool upsertPlayer(const Racer& r);
    // The player's row in the week's league, placing it in a division of its tier first.
    bool joinWeek(const std::string& userId, std::int64_t week, std::int32_t tier);
    bool addPoints(const std::string& userId, std::int64_t week, std::int32_t points);
    bool keepBest(const Racer& r, std::int32_t distance, std::int64_t week);
    bool closeWeek(std::int64_t week, std::size_t& moved);
    BoardPage ratingBoard(const BoardQuery& q);
    BoardPage timeBoard(const BoardQuery& q);

    Database& db_;
};

}  // namespace rl::server

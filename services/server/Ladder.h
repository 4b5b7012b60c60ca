#pragma once
// Where the ranked ladder lives: ratings, weekly leagues, best-time boards and grants. Only the
// server writes it, and only from races its referee accepted.
#include <optional>
#include <vector>

#include "server/LadderTypes.h"

namespace rl::server {

class Ladder {
public:
    virtual ~Ladder() = default;
    virtual LadderPlayer player(const std::string& userId) = 0;
    // Counts the race once (a race id seen before changes nothing); nullopt when it was counted
    // already or the store could not write.
    virtual std::optional<RaceRatings> record(const RefereedRace& race) = 0;
    virtual BoardPage board(const BoardQuery& query) = 0;
    virtual LeagueTable league(const std::string& userId, std::int64_t now) = 0;
    // Closes every week that ended before `now` and has not been closed: promotions,
    // relegations and grants. Runs once per week however often it is called. How many weeks
    // it closed.
    virtual std::size_t closeWeeks(std::int64_t now) = 0;
    virtual std::vector<Grant> unpaidGrants(const std::string& userId) = 0;
    // The save has paid the grant: it is not sent again. False for a grant of another identity
    // or one that does not exist.
    virtual bool markPaid(const std::string& userId, const std::string& grantId) = 0;
};

}  // namespace rl::server

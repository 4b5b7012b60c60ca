#pragma once
// Ranked play as the game sees it: a rating change after a race, a board or league table, and
// an end-of-week reward the server grants.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rl {

enum class RankedOutcome { Loss, Win, Tie };

struct RatingUpdate {
    RankedOutcome outcome = RankedOutcome::Tie;
    int32_t before = 0, after = 0;
    int32_t leaguePoints = 0;
    int32_t change() const { return after - before; }
};

struct RankedRow {
    uint32_t rank = 0;
    std::string userId, name;
    int32_t nation = 0;
    float value = 0;  // rating, seconds or points
};

enum class BoardKind { Rating, Time };

struct BoardRequest {
    BoardKind kind = BoardKind::Rating;
    int32_t distanceIndex = 0, bikeClass = 0;
    int32_t nation = -1;  // -1: the world
    bool thisWeek = false;
};

struct RankedBoard {
    BoardRequest of;
    std::vector<RankedRow> rows;
    std::optional<RankedRow> own;
};

struct LeagueStanding {
    int32_t tier = 0;      // 0 Bronze .. 4 Legend
    int32_t division = 0;  // 0: no race this week yet
    uint32_t secondsToReset = 0;
    std::vector<RankedRow> rows;
    std::optional<RankedRow> own;
};

struct LeagueGrant {
    std::string grantId, userId;
    int32_t week = 0, tier = 0, place = 0;
    int32_t coins = 0, medals = 0;
};

}  // namespace rl

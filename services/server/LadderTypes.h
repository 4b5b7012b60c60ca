#pragma once
// The records of the ranked ladder: a refereed race going in, ratings, boards, league tables and
// end-of-week grants coming out. Shared by the ladder's stores and the core.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/Rating.h"

namespace rl::server {

struct Racer {
    std::string userId;
    std::string name;          // from the player's room snapshot, for the boards
    std::int32_t nation = 0;   // nation index, for the per-nation boards
    std::int32_t bike = 0;     // bike index: the board's bike class
    std::optional<double> time;  // seconds, when its result was accepted
};

// A race the referee accepted: both results in, or one player gone after the fight.
struct RefereedRace {
    std::string raceId;  // unique per race: a race is counted once
    Racer a, b;
    RaceResult resultOfA = RaceResult::Tie;
    std::int32_t distanceIndex = 0;
    std::int64_t at = 0;  // Unix seconds
};

struct RaceRatings {
    RatingChange a, b;
    std::int32_t pointsA = 0, pointsB = 0;  // league points the race gave
};

struct LadderPlayer {
    std::int32_t rating = kStartRating;
    std::int64_t races = 0;
    std::int32_t tier = 0;
};

enum class BoardKind : std::uint8_t { Rating = 0, Time = 1 };

struct BoardQuery {
    BoardKind kind = BoardKind::Rating;
    std::int32_t distanceIndex = 0;  // time boards
    std::int32_t bikeClass = 0;      // time boards
    std::int32_t nation = -1;        // -1: the world
    bool thisWeek = false;
    std::string userId;              // whose own rank to add
    std::int64_t now = 0;            // Unix seconds: which week is this week
    int limit = 100;
};

struct BoardRow {
    std::uint32_t rank = 0;
    std::string userId, name;
    std::int32_t nation = 0;
    double value = 0;  // rating, seconds, or league points
};

struct BoardPage {
    std::vector<BoardRow> rows;
    std::optional<BoardRow> own;  // also when outside the rows
};

struct LeagueTable {
    std::int32_t tier = 0;
    std::int64_t week = 0;
    std::int32_t division = 0;  // 0: not in a division yet this week (no race run)
    std::int64_t resetAt = 0;   // Unix seconds
    std::vector<BoardRow> rows;  // the division by points
    std::optional<BoardRow> own;
};

struct Grant {
    std::string id;
    std::string userId;
    std::int64_t week = 0;
    std::int32_t tier = 0, place = 0;
    std::int32_t coins = 0, medals = 0;
};

}  // namespace rl::server

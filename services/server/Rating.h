#pragma once
// Elo ratings for refereed online races. Each player's K shrinks with the races it has run: a
// newcomer finds its level in a few dozen races, a veteran's rating moves little per race. A
// tie changes nothing.
#include <cstdint>

namespace rl::server {

enum class RaceResult : std::uint8_t { Loss = 0, Win = 1, Tie = 2 };

struct RatingChange {
    std::int32_t before = 0, after = 0;
};

inline constexpr std::int32_t kStartRating = 1500;

// The K of a player with `races` refereed races behind it: 48 at the first, 32 after 10, 24
// after 30, approaching 16.
double RatingK(std::int64_t races);
// The chance the first player wins, on the usual 400-point scale.
double ExpectedScore(std::int32_t rating, std::int32_t opponent);
// The new rating of a player after one race against `opponent`.
std::int32_t RateRace(std::int32_t rating, std::int64_t races, std::int32_t opponent, RaceResult result);

}  // namespace rl::server

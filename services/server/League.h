#pragma once
// Weekly leagues: five tiers, divisions of about 30 players who race in the week, points per
// refereed race, the top quarter of a division up a tier and the bottom quarter down at the
// weekly reset (Monday 00:00 UTC), and the end-of-week rewards by tier and place.
#include <cstdint>
#include <string>

#include "server/Rating.h"

namespace rl::server::league {

inline constexpr int kTierCount = 5;
inline constexpr int kDivisionSize = 30;
const char* TierName(int tier);  // "BRONZE" .. "LEGEND"

// Weeks since the first Monday of 1970, in UTC.
std::int64_t WeekOf(std::int64_t unixSeconds);
std::int64_t WeekStart(std::int64_t week);  // its Monday 00:00 in Unix seconds
std::int32_t PointsFor(RaceResult result);

// Of a division of `size` players, how many go up and how many go down.
int PromotedCount(int size);
int RelegatedCount(int size);
// The tier a player of `tier` is in next week after finishing at `place` (1-based) of `size`.
int NextTier(int tier, int place, int size);

struct Reward {
    std::int32_t coins = 0, medals = 0;
};
// What a place (1-based) in a division of a tier earns at the end of the week; nothing for a
// player who raced no race.
Reward RewardFor(int tier, int place, int size);

}  // namespace rl::server::league

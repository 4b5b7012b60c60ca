#include "server/League.h"

#include <algorithm>

namespace rl::server::league {

namespace {
constexpr std::int64_t kWeek = 7 * 24 * 3600;
// 1970-01-01 was a Thursday: the first Monday is four days later.
constexpr std::int64_t kFirstMonday = 4 * 24 * 3600;
}  // namespace

const char* TierName(int tier) {
    static constexpr const char* kNames[kTierCount] = {"BRONZE", "SILVER", "GOLD", "PLATINUM", "LEGEND"};
    return kNames[std::clamp(tier, 0, kTierCount - 1)];
}

std::int64_t WeekOf(std::int64_t unixSeconds) {
    const std::int64_t since = unixSeconds - kFirstMonday;
    return since >= 0 ? since / kWeek : -((-since + kWeek - 1) / kWeek);
}

std::int64_t WeekStart(std::int64_t week) { return kFirstMonday + week * kWeek; }

std::int32_t PointsFor(RaceResult result) {
    switch (result) {
        case RaceResult::Win: return 10;
        case RaceResult::Tie: return 5;
        case RaceResult::Loss: return 2;  // a race run counts for something
    }
    return 0;
}

int PromotedCount(int size) { return size / 4; }
int RelegatedCount(int size) { return size / 4; }

int NextTier(int tier, int place, int size) {
    if (place <= PromotedCount(size)) return std::min(tier + 1, kTierCount - 1);
    if (place > size - RelegatedCount(size)) return std::max(tier - 1, 0);
    return tier;
}

Reward RewardFor(int tier, int place, int size) {
    if (size <= 0 || place < 1 || place > size) return {};
    // Higher tiers pay more; the podium pays medals too.
    const std::int32_t base = 500 * (tier + 1);
    Reward r;
    r.coins = place == 1 ? base * 4 : place == 2 ? base * 3 : place == 3 ? base * 2 : place <= PromotedCount(size) ? base : base / 5;
    r.medals = place == 1 ? 3 + tier : place == 2 ? 2 + tier : place == 3 ? 1 + tier : 0;
    return r;
}

}  // namespace rl::server::league

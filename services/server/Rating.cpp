#include "server/Rating.h"

#include <algorithm>
#include <cmath>

namespace rl::server {

double RatingK(std::int64_t races) { return 16.0 + 32.0 / (1.0 + static_cast<double>(std::max<std::int64_t>(races, 0)) / 10.0); }

double ExpectedScore(std::int32_t rating, std::int32_t opponent) {
    return 1.0 / (1.0 + std::pow(10.0, (opponent - rating) / 400.0));
}

std::int32_t RateRace(std::int32_t rating, std::int64_t races, std::int32_t opponent, RaceResult result) {
    if (result == RaceResult::Tie) return rating;
    const double score = result == RaceResult::Win ? 1.0 : 0.0;
    const double change = RatingK(races) * (score - ExpectedScore(rating, opponent));
    // Never below 100: a rating near zero would make every race against it worth nothing.
    return std::max<std::int32_t>(100, rating + static_cast<std::int32_t>(std::lround(change)));
}

}  // namespace rl::server

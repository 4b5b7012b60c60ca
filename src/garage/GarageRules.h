#pragma once
// The garage's money rules, kept apart from the screens so they read (and test) on their own.
#include <cstdint>

namespace rl {

// What a sold item brings back: 40 % of its price, worked out in single precision and
// truncated toward zero to whole coins.
int32_t ItemSellPrice(int32_t itemPrice);

// Whether the coins cover a price (equal is enough).
inline bool CanAfford(int64_t coins, int64_t price) { return coins >= price; }

}  // namespace rl

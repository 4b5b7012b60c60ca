/*
 * Works out resale prices: 99 coins give 39, from 39.6.
 */
#include "garage/GarageRules.h"

namespace rl {

int32_t ItemSellPrice(int32_t itemPrice) { return int32_t(40.f * float(itemPrice) / 100.f); }

}  // namespace rl

/*
 * Fills a bike's ability settings from four per-ability records and looks up the highest level of
 * a given ability. The level limits are kept apart from the curves, and nothing here clamps a
 * level to them.
 */
#include "economy/EngVaribleOnAbiliity.h"

#include <utility>

namespace rl {

// The four limits share one type, so swapped arguments would still compile; keep the order force,
// speed, overflow, dash. They are taken by value so that their curves can be moved into place.
EngVaribleOnAbiliity::EngVaribleOnAbiliity(int32_t maxTotalAbilityPoint, AbilityLimits force, AbilityLimits speed,
                                           AbilityLimits overflow, AbilityLimits dash)
    : maxTotalAbilityPoint(maxTotalAbilityPoint),
      maxForceLevel(force.maxLevel),
      minForce(force.minValue),
      maxForce(force.maxValue),
      forceMap(std::move(force.map)),
      maxSpeedLevel(speed.maxLevel),
      minMaxspeed(speed.minValue),
      maxMaxspeed(speed.maxValue),
      speedMap(std::move(speed.map)),
      maxOverflowLevel(overflow.maxLevel),
      minOverflowDuration(overflow.minValue),
      maxOverflowDuration(overflow.maxValue),
      overflowDurationMap(std::move(overflow.map)),
      maxDashLevel(dash.maxLevel),
      minDashForce(dash.minValue),
      maxDashForce(dash.maxValue),
      dashMap(std::move(dash.map)) {}

float EngVaribleOnAbiliity::maxAbilityLevel(AbilityType abilityType) const {
    switch (abilityType) {
        case AbilityType::EngineForce: return maxForceLevel;
        case AbilityType::MaxSpeed: return maxSpeedLevel;
        case AbilityType::OverflowDuration: return maxOverflowLevel;
        case AbilityType::DashForce: return maxDashLevel;
    }
    return 0.f;
}

}  // namespace rl

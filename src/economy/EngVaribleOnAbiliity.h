#pragma once
// A bike's ability settings: how many ability points it can hold, each ability's highest
// level and the curve giving the engine value at a level. The min and max values are for
// the designers' overview only; nothing reads them.
#include <cstdint>

#include "economy/AbilityType.h"
#include "platform/core/Curve.h"

namespace rl {

// One ability's settings, for records made in code (tests, tools).
struct AbilityLimits {
    float maxLevel = 0.f;
    float minValue = 0.f;
    float maxValue = 0.f;
    Curve map;
};

class EngVaribleOnAbiliity {
public:
    EngVaribleOnAbiliity() = default;
    EngVaribleOnAbiliity(int32_t maxTotalAbilityPoint, AbilityLimits force, AbilityLimits speed,
                         AbilityLimits overflow, AbilityLimits dash);

    // Counts the four starting levels.
    int32_t MaxTotalAbilityPoint() const { return maxTotalAbilityPoint; }

    float getMaxForce(float level) const { return forceMap.Evaluate(level); }
    float getMaxSpeed(float level) const { return speedMap.Evaluate(level); }
    float getOverflowDuration(float level) const { return overflowDurationMap.Evaluate(level); }
    // The dash ability tunes the engine's clutch sensitivity.
    float getDashForce(float level) const { return dashMap.Evaluate(level); }

    // The highest level of that ability; 0 for a value outside the four.
    float maxAbilityLevel(AbilityType abilityType) const;

    template <class V>
    void Fields(V& v) {
        v("maxTotalAbilityPoint", maxTotalAbilityPoint);
        v("maxForceLevel", maxForceLevel);
        v("minForce", minForce);
        v("maxForce", maxForce);
        v("forceMap", forceMap);
        v("maxSpeedLevel", maxSpeedLevel);
        v("minMaxspeed", minMaxspeed);
        v("maxMaxspeed", maxMaxspeed);
        v("speedMap", speedMap);
        v("maxOverflowLevel", maxOverflowLevel);
        v("minOverflowDuration", minOverflowDuration);
        v("maxOverflowDuration", maxOverflowDuration);
        v("overflowDurationMap", overflowDurationMap);
        v("maxDashLevel", maxDashLevel);
        v("minDashForce", minDashForce);
        v("maxDashForce", maxDashForce);
        v("dashMap", dashMap);
    }

private:
    int32_t maxTotalAbilityPoint = 0;
    float maxForceLevel = 0.f;
    float minForce = 0.f;
    float maxForce = 0.f;
    Curve forceMap;
    float maxSpeedLevel = 0.f;
    float minMaxspeed = 0.f;
    float maxMaxspeed = 0.f;
    Curve speedMap;
    float maxOverflowLevel = 0.f;
    float minOverflowDuration = 0.f;
    float maxOverflowDuration = 0.f;
    Curve overflowDurationMap;
    float maxDashLevel = 0.f;
    float minDashForce = 0.f;
    float maxDashForce = 0.f;
    Curve dashMap;
};

}  // namespace rl

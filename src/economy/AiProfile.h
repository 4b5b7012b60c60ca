#pragma once
// One computer rider, made per race from its mission: the bike (the player's own), a random
// paint, the wait before each up-shift, the throttle blips on the line and a random outfit.
#include <cstdint>

#include "economy/RacerSkinInformation.h"
#include "platform/core/Curve.h"

namespace rl {

struct AiProfile {
    int32_t xeIndex = 0;
    int32_t xeSkinIndex = 0;
    float shiftDelayTimes = 0.f;
    Curve XocGaOnTime;
    RacerSkinInformation racerSkinInformation;

    template <class V>
    void Fields(V& v) {
        v("xeIndex", xeIndex);
        v("xeSkinIndex", xeSkinIndex);
        v("shiftDelayTimes", shiftDelayTimes);
        v("XocGaOnTime", XocGaOnTime);
        v("racerSkinInformation", racerSkinInformation);
    }
};

}  // namespace rl

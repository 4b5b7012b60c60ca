#include "platform/input/Haptics.h"

#include <algorithm>

namespace rl {

void Haptics::Pulse(float strength, int milliseconds, bool padInUse) {
    if (!enabled_) return;
    ++asked_;
    strength = std::clamp(strength, 0.f, 1.f);
    lastStrength_ = strength;
    milliseconds = std::clamp(milliseconds, 1, 2000);
    // A pad that cannot rumble (a browser's, most often) leaves it to the device.
    const bool took = (padInUse && pad_ && pad_(strength, milliseconds)) || (device_ && device_(strength, milliseconds));
    if (!took) return;
    ++sent_;
}

}  // namespace rl

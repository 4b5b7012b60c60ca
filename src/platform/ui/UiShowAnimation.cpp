/*
 * Turns the time since the object was enabled or restarted into a scale and an alpha, both driven
 * by Progress.
 */
#include "platform/ui/UiShowAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/json/FieldIO.h"

namespace rl {

float UiShowAnimation::Progress() const {
    // Without a duration the change is a step at the end of the delay, which also avoids dividing
    // by zero.
    if (duration <= 0.f) return elapsed_ >= delay ? 1.f : 0.f;
    return std::clamp((elapsed_ - delay) / duration, 0.f, 1.f);
}

float UiShowAnimation::scale() const {
    const float t = Progress();
    if (t >= 1.f && pulse > 0.f && pulsePeriod > 0.f) {
        const float since = elapsed_ - delay - duration;
        // The cosine starts each breath at 0, so it joins the finished pop without a jump; a pulse
        // of 0.1 peaks at 1.1 after half a period.
        return 1.f + pulse * 0.5f * (1.f - std::cos(2.f * 3.14159265f * since / pulsePeriod));
    }
    float eased;
    if (overshoot) {
        // Back-out easing: passes 1 by about 10 % and settles.
        constexpr float s = 1.70158f;
        const float u = t - 1.f;
        eased = 1.f + u * u * ((s + 1.f) * u + s);
    } else {
        eased = 1.f - (1.f - t) * (1.f - t);
    }
    return fromScale + (1.f - fromScale) * eased;
}

float UiShowAnimation::alpha() const {
    const float t = Progress();
    return std::clamp(fromAlpha + (1.f - fromAlpha) * t, 0.f, 1.f);
}

RL_REGISTER_COMPONENT(UiShowAnimation)

}  // namespace rl

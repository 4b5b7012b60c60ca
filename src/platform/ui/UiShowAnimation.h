#pragma once
// A panel that pops in: each time its object becomes active it grows from `fromScale` and
// fades in from `fromAlpha` over `duration` (after `delay`), so hiding and showing it again
// plays it again. It scales and fades the whole branch without touching the authored scale.
// Real time, so it also plays while the game is paused.
#include "platform/core/Component.h"

namespace rl {

class UiShowAnimation : public Component {
    RL_COMPONENT(UiShowAnimation)
    float duration = 0.25f;
    float delay = 0.f;
    float fromScale = 0.8f;
    float fromAlpha = 0.f;
    bool overshoot = true;  // ease out with a small overshoot, as a pop
    // Once shown, the scale keeps breathing up by this much and back (0: it stays still), so a
    // control that waits for the player is seen to wait.
    float pulse = 0.f;
    float pulsePeriod = 1.2f;  // seconds of one breath

    template <class V>
    void Fields(V& v) {
        v("duration", duration);
        v("delay", delay);
        v("fromScale", fromScale);
        v("fromAlpha", fromAlpha);
        v("overshoot", overshoot);
        v("pulse", pulse);
        v("pulsePeriod", pulsePeriod);
    }

    float scale() const;
    float alpha() const;
    bool playing() const { return elapsed_ < delay + duration; }
    void Restart() { elapsed_ = 0.f; }

    void OnEnable() override { Restart(); }
    void Update() override { elapsed_ += time().unscaledDeltaTime; }

private:
    float Progress() const;  // 0..1
    float elapsed_ = 0.f;
};

}  // namespace rl

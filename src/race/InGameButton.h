#pragma once
// Press state of a held race control (clutch, brake, throttle slider, camera drag area).
#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

namespace rl {

class Graphic;

class InGameButton : public Component, public PointerHandler {
    RL_COMPONENT(InGameButton)
    // True from pointer-down until pointer-up on this object. Public so a new rider's
    // reset can cancel a press that is still held.
    bool IsPress = false;
    // Optional: a picture darkened by pressedColor while the control is held, so a thumb
    // feels the press.
    Graphic* pressTint = nullptr;
    Vec4 pressedColor{0.75f, 0.75f, 0.75f, 1.f};

    template <class V>
    void Fields(V& v) {
        v("pressTint", pressTint);
        v("pressedColor", pressedColor);
    }

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    // A control hidden under a finger lets go: its release would never reach it, and the
    // press must not still be held when the control shows again.
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Tint(bool pressed);
    bool tinted_ = false;
    Vec4 releasedColor_{1.f};
};

}  // namespace rl

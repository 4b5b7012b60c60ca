#pragma once
// Press state of a held race control (clutch, brake, throttle slider, camera drag area).
#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

namespace rl {

class InGameButton : public Component, public PointerHandler {
    RL_COMPONENT(InGameButton)
    // True from pointer-down until pointer-up on this object. Public so a new rider's
    // reset can cancel a press that is still held.
    bool IsPress = false;

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    // A control hidden under a finger lets go: its release would never reach it, and the
    // press must not still be held when the control shows again.
    void OnDisable() override;
};

}  // namespace rl

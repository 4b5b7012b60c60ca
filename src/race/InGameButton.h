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
};

}  // namespace rl

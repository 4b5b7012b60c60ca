#include "race/InGameButton.h"

#include "platform/json/FieldIO.h"
#include "platform/ui/Graphic.h"

namespace rl {

void InGameButton::OnPointerDown(const PointerEvent&) { IsPress = true; }

void InGameButton::OnPointerUp(const PointerEvent&) { IsPress = false; }

void InGameButton::OnDisable() {
    IsPress = false;
    Tint(false);
}

// The press can also be set or cleared by code (a rider's reset, a scripted rider), so the
// picture follows the state rather than the pointer events.
void InGameButton::LateUpdate() { Tint(IsPress); }

void InGameButton::Tint(bool pressed) {
    if (!pressTint || pressed == tinted_) return;
    if (pressed) {
        releasedColor_ = pressTint->color;
        pressTint->color = releasedColor_ * pressedColor;
    } else {
        pressTint->color = releasedColor_;
    }
    tinted_ = pressed;
}

RL_REGISTER_COMPONENT(InGameButton)

}  // namespace rl

#include "race/InGameButton.h"

#include "platform/json/FieldIO.h"

namespace rl {

void InGameButton::OnPointerDown(const PointerEvent&) { IsPress = true; }

void InGameButton::OnPointerUp(const PointerEvent&) { IsPress = false; }

void InGameButton::OnDisable() { IsPress = false; }

RL_REGISTER_COMPONENT(InGameButton)

}  // namespace rl

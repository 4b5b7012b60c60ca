#include "platform/ui/Button.h"

#include "platform/json/FieldIO.h"

namespace rl {

void Button::Click() {
    if (IsInteractable() && isActiveAndEnabled()) onClick.Invoke();
}

RL_REGISTER_COMPONENT(Button)

}  // namespace rl

/*
 * Runs click listeners while the button is active and interactable, and attaches new ones through
 * the object that carries the button.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"

namespace rl {

void Button::Click() {
    if (IsInteractable() && isActiveAndEnabled()) onClick.Invoke();
}

void WireClick(GameObject* object, std::function<void()> action) {
    if (Button* button = object ? object->GetComponent<Button>() : nullptr) button->onClick.AddListener(std::move(action));
}

RL_REGISTER_COMPONENT(Button)

}  // namespace rl

/*
 * Keeps at most one listener of its own on a button: binding removes the former one first, even
 * when the new button or action is empty.
 */
#include "garage/ButtonRebinding.h"

#include "platform/ui/Button.h"

namespace rl {

void ButtonRebinding::Bind(Button* button, std::function<void()> action) {
    Clear();
    if (!button || !action) return;
    button_ = button;
    id_ = button->onClick.AddListener(std::move(action));
}

void ButtonRebinding::Clear() {
    if (button_) button_->onClick.RemoveListener(id_);
    button_ = nullptr;
}

}  // namespace rl

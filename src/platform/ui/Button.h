#pragma once
// A clickable widget: listeners run in the order added when it is clicked (a finger lifted
// over it after coming down on it). While held it shows the pressed tint.
#include <functional>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace rl {

class Button : public Selectable {
    RL_COMPONENT(Button)
    Event<> onClick;

    // A click from the pointer (or a test); ignored while inactive, disabled or not interactable.
    void Click();
    void OnPointerClick(const PointerEvent&) override { Click(); }

    template <class V>
    void Fields(V& v) {
        SelectableFields(v);
    }
};

// Adds `action` to the clicks of the button on `object`; nothing when there is no object or it
// carries no button (screens wire their scene-set buttons this way at start).
void WireClick(GameObject* object, std::function<void()> action);

}  // namespace rl

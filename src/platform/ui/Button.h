#pragma once
// A clickable widget: listeners run in the order added when it is clicked.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace rl {

class Button : public Component {
    RL_COMPONENT(Button)
    Event<> onClick;
    bool interactable = true;

    // A click from the pointer (or a test); ignored while inactive, disabled or not interactable.
    void Click();

    template <class V>
    void Fields(V& v) {
        v("interactable", interactable);
    }
};

}  // namespace rl

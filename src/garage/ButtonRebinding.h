#pragma once
// One action a screen puts on a button and later replaces ("its earlier action removed"),
// leaving the button's other listeners (its click sound) alone.
#include <functional>

#include "platform/core/Event.h"

namespace rl {

class Button;

class ButtonRebinding {
public:
    // The button now runs `action` in place of what this binding put on it before (on any
    // button). A null button only forgets the old action.
    void Bind(Button* button, std::function<void()> action);
    void Clear();

private:
    Button* button_ = nullptr;
    Event<>::Id id_ = 0;
};

}  // namespace rl

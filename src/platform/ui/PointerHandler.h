#pragma once
// Components that want to know when a finger (or the mouse) goes down or up on their widget.
#include "platform/core/Types.h"

namespace rl {

class GameObject;

struct PointerEvent {
    int pointerId = 0;    // finger id; the mouse is -1
    Vec2 position{0.f};   // canvas pixels
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
};

// Hands a pointer event to every pointer handler on the object (active, enabled components only).
void SendPointerDown(GameObject& target, const PointerEvent& event = {});
void SendPointerUp(GameObject& target, const PointerEvent& event = {});

}  // namespace rl

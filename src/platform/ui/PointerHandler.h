#pragma once
// Components that want to know when a finger (or the mouse) goes down, moves, comes up or
// clicks on their widget. The UI system routes them (see UiSystem.h); tests and game code
// may send them directly too.
#include "platform/core/Types.h"

namespace rl {

class GameObject;

struct PointerEvent {
    int pointerId = 0;          // the touch's finger id; a desktop mouse is finger 0
    Vec2 position{0.f};         // screen pixels, origin at the bottom left
    Vec2 delta{0.f};            // movement since the last event of this finger
    Vec2 pressPosition{0.f};    // where the finger came down
    float scrollDelta = 0.f;    // wheel notches, for OnScroll (up is positive)
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // Released over the object it went down on, without having turned into a drag elsewhere.
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnScroll(const PointerEvent&) {}
    // Objects that take drags (sliders, scroll lists) say so; a finger's drag goes to the
    // first such object above what it touched.
    virtual bool HandlesDrag() const { return false; }
    virtual bool HandlesScroll() const { return false; }
};

// Hands a pointer event to every pointer handler on the object (active, enabled components only).
void SendPointerDown(GameObject& target, const PointerEvent& event = {});
void SendPointerUp(GameObject& target, const PointerEvent& event = {});
void SendPointerClick(GameObject& target, const PointerEvent& event = {});
void SendDrag(GameObject& target, const PointerEvent& event = {});
void SendScroll(GameObject& target, const PointerEvent& event = {});
// Whether the object has an enabled pointer handler (that takes drags / the wheel).
bool HasPointerHandler(const GameObject& target);
bool TakesDrag(const GameObject& target);
bool TakesScroll(const GameObject& target);

}  // namespace rl

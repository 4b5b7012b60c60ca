/*
 * Delivers pointer events to the handlers among an object's components, and answers which kinds of
 * input an object takes. The Send functions go through Dispatch, which calls all handlers that are
 * active at their turn; the queries go through AnyHandler, which stops at the first match. Nothing
 * here climbs to a parent, so picking the target is the caller's job.
 */
#include "platform/ui/PointerHandler.h"

#include <vector>

#include "platform/core/GameObject.h"

namespace rl {
namespace {

template <class Call>
void Dispatch(GameObject& target, Call call) {
    if (!target.activeInHierarchy()) return;
    // A handler may add or remove components; call the ones there now.
    std::vector<Component*> comps;
    for (const auto& c : target.components()) comps.push_back(c.get());
    // State is checked just before each call, so a handler that an earlier one destroyed or
    // disabled is skipped.
    for (Component* c : comps)
        if (auto* h = dynamic_cast<PointerHandler*>(c); h && !c->isDestroyed() && c->isActiveAndEnabled()) call(*h);
}

// Looks at the component's own enabled flag and not at whether the object is active, unlike
// Dispatch.
template <class Test>
bool AnyHandler(const GameObject& target, Test test) {
    for (const auto& c : target.components())
        if (auto* h = dynamic_cast<const PointerHandler*>(c.get()); h && !c->isDestroyed() && c->enabled() && test(*h))
            return true;
    return false;
}

}  // namespace

void SendPointerDown(GameObject& target, const PointerEvent& event) {
    Dispatch(target, [&](PointerHandler& h) { h.OnPointerDown(event); });
}

void SendPointerUp(GameObject& target, const PointerEvent& event) {
    Dispatch(target, [&](PointerHandler& h) { h.OnPointerUp(event); });
}

void SendPointerClick(GameObject& target, const PointerEvent& event) {
    Dispatch(target, [&](PointerHandler& h) { h.OnPointerClick(event); });
}

void SendDrag(GameObject& target, const PointerEvent& event) {
    // Does not ask HandlesDrag; that answer serves TakesDrag, for choosing a target beforehand.
    Dispatch(target, [&](PointerHandler& h) { h.OnDrag(event); });
}

void SendScroll(GameObject& target, const PointerEvent& event) {
    Dispatch(target, [&](PointerHandler& h) { h.OnScroll(event); });
}

bool HasPointerHandler(const GameObject& target) {
    return AnyHandler(target, [](const PointerHandler&) { return true; });
}

bool TakesDrag(const GameObject& target) {
    return AnyHandler(target, [](const PointerHandler& h) { return h.HandlesDrag(); });
}

bool TakesScroll(const GameObject& target) {
    return AnyHandler(target, [](const PointerHandler& h) { return h.HandlesScroll(); });
}

}  // namespace rl

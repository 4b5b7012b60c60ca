#include "platform/ui/PointerHandler.h"

#include "platform/core/GameObject.h"

namespace rl {
namespace {

template <class Call>
void Dispatch(GameObject& target, Call call) {
    if (!target.activeInHierarchy()) return;
    std::vector<Component*> comps;
    for (const auto& c : target.components()) comps.push_back(c.get());
    for (Component* c : comps)
        if (auto* h = dynamic_cast<PointerHandler*>(c); h && c->isActiveAndEnabled()) call(*h);
}

}  // namespace

void SendPointerDown(GameObject& target, const PointerEvent& event) {
    Dispatch(target, [&](PointerHandler& h) { h.OnPointerDown(event); });
}

void SendPointerUp(GameObject& target, const PointerEvent& event) {
    Dispatch(target, [&](PointerHandler& h) { h.OnPointerUp(event); });
}

}  // namespace rl

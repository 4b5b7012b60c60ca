/*
 * Presses are counted per finger, and the tint is recomputed from the current state on every
 * press, release and LateUpdate.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace rl {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    // Starts at the object itself and climbs to the root; disabled groups are ignored.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable)
            return false;
    return true;
}

void Selectable::OnPointerDown(const PointerEvent&) {
    ++presses_;
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEvent&) {
    // OnDisable may have zeroed the count while a finger was down, so its late release must not go
    // negative.
    if (presses_ > 0) --presses_;
    ApplyTint();
}

void Selectable::OnDisable() {
    presses_ = 0;
    if (Graphic* g = graphic()) g->tint = Vec4(1.f);
}

void Selectable::LateUpdate() { ApplyTint(); }

Graphic* Selectable::graphic() const { return targetGraphic ? targetGraphic : GetComponent<Graphic>(); }

void Selectable::ApplyTint() {
    Graphic* g = graphic();
    if (!g) return;
    g->tint = !IsInteractable() ? disabledColor : isPressed() ? pressedColor : normalColor;
}

}  // namespace rl

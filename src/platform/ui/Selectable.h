#pragma once
// The common part of the controls (buttons, toggles, sliders, text fields): whether it can be
// used, whether a finger holds it, and the tint that shows both on its graphic.
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"

namespace rl {

class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr;  // null: the graphic on the same object
    Vec4 normalColor{1.f};
    Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, and no canvas group above it turns controls off.
    bool IsInteractable() const;
    // True from a finger's pointer-down until its pointer-up (any number of fingers).
    bool isPressed() const { return presses_ > 0; }

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnDisable() override;
    void LateUpdate() override;

protected:
    template <class V>
    void SelectableFields(V& v) {
        v("interactable", interactable);
        v("targetGraphic", targetGraphic);
        v("normalColor", normalColor);
        v("pressedColor", pressedColor);
        v("disabledColor", disabledColor);
    }
    Graphic* graphic() const;
    void ApplyTint();

private:
    int presses_ = 0;
};

}  // namespace rl

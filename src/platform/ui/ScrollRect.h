#pragma once
// A scrolling list: its content (taller or wider than the viewport) moves with a finger's
// drag or the mouse wheel and stays inside the viewport's edges. The normalized positions
// run from 0 (bottom, left) to 1 (top, right); a list starts at its top.
#include "platform/core/Event.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"

namespace rl {

class ScrollRect : public Component, public PointerHandler {
    RL_COMPONENT(ScrollRect)
    RectTransform* content = nullptr;   // null: a child named "Content"
    RectTransform* viewport = nullptr;  // null: this object's own rectangle
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 40.f;  // canvas units per wheel notch
    Event<Vec2> onValueChanged;      // the normalized position after a change

    template <class V>
    void Fields(V& v) {
        v("content", content);
        v("viewport", viewport);
        v("horizontal", horizontal);
        v("vertical", vertical);
        v("scrollSensitivity", scrollSensitivity);
    }

    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float t);
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float t);
    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    // The content's size in the viewport's units.
    Vec2 contentSize() const;
    Vec2 viewportSize() const;
    // Scrolls the least that brings this object's rectangle (one of the content's rows) wholly
    // into the viewport, as far as the content's edges allow: the pad's focus moving onto a
    // row out of view.
    void Reveal(const GameObject& row);

    void OnDrag(const PointerEvent& e) override;
    void OnScroll(const PointerEvent& e) override;
    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }
    void LateUpdate() override;

private:
    struct Bounds {
        Vec2 viewMin{0.f}, viewMax{0.f}, contentMin{0.f}, contentMax{0.f};
    };
    RectTransform* Content() const;
    bool Measure(Bounds& b) const;
    void MoveContent(Vec2 byLocal);  // in viewport units; then held inside the edges
    void Clamp();
};

}  // namespace rl

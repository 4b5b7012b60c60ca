/*
 * Pointer input becomes a fraction of the track, then a value, and LateUpdate turns the value back
 * into anchors for the fill and handle. Input and code both end in setValue, the one place here
 * that raises onValueChanged. The visuals are refreshed by polling, so silent changes of the value
 * show too.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/json/FieldIO.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace rl {

float Slider::Clamp(float v) const {
    // Ordered first because std::clamp needs lo <= hi, while minValue may exceed maxValue.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
    const float next = Clamp(v);
    // Compared after clamping, so pushing past an end already reached stays silent.
    if (next == value_) return;
    value_ = next;
    onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, the value 7.5 gives
    // -2.5 / -10 = 0.25.
    return maxValue == minValue ? 0.f : (value_ - minValue) / (maxValue - minValue);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f)); }

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromScreen(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (IsInteractable()) SetFromScreen(e.position);
}

void Slider::SetFromScreen(Vec2 screen) {
    // Off any canvas there is no track on the screen to measure against.
    if (!gameObject().GetComponentInParent<Canvas>()) return;
    const UiFrame f = FrameOf(gameObject());
    const Vec2 local = f.ToLocal(screen);
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (f.rect.size[axis] == 0.f) return;
    // On a track 200 wide, a point 50 from its left gives 0.25, or 0.75 for RightToLeft. Points
    // beyond the ends are clamped in setNormalizedValue.
    float t = (local[axis] - f.rect.min[axis]) / f.rect.size[axis];
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1.f - t;
    setNormalizedValue(t);
}

void Slider::UpdateVisuals() {
    if (!fillRect) fillRect = FindChildComponent<RectTransform>(gameObject(), "Fill");
    if (!handleRect) handleRect = FindChildComponent<RectTransform>(gameObject(), "Handle");
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    // Clamped again because the limits are public and can change without value_ following.
    const float t = std::clamp(normalizedValue(), 0.f, 1.f);
    if (fillRect) {
        // At t = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed; the anchors of the
        // other axis are left alone.
        fillRect->anchorMin[axis] = reversed ? 1.f - t : 0.f;
        fillRect->anchorMax[axis] = reversed ? 1.f : t;
    }
    if (handleRect) handleRect->anchorMin[axis] = handleRect->anchorMax[axis] = reversed ? 1.f - t : t;
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    UpdateVisuals();
}

RL_REGISTER_COMPONENT(Slider)

}  // namespace rl

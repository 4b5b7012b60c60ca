#pragma once
// A value between a minimum and a maximum, set by dragging along its rectangle (or by code).
// A finger that comes down on it sets the value under the finger and keeps dragging it until
// it lifts, wherever it goes. The fill and handle follow the value.
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace rl {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
    RL_COMPONENT(Slider)
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    // Stretched from the start of the track to the value; null: a child named "Fill".
    RectTransform* fillRect = nullptr;
    // Placed at the value; null: a child named "Handle".
    RectTransform* handleRect = nullptr;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to the range (and rounded when whole numbers); listeners hear real changes only.
    void setValue(float v);
    void SetValueWithoutNotify(float v) { value_ = Clamp(v); }
    // Where a drag puts the value: 0 at the start of the track, 1 at its end.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    template <class V>
    void Fields(V& v) {
        SelectableFields(v);
        v("minValue", minValue);
        v("maxValue", maxValue);
        v("wholeNumbers", wholeNumbers);
        v("direction", direction);
        v("fillRect", fillRect);
        v("handleRect", handleRect);
        v("value", value_);
    }

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    bool HandlesDrag() const override { return true; }
    void LateUpdate() override;

private:
    float Clamp(float v) const;
    void SetFromScreen(Vec2 screen);
    void UpdateVisuals();
    float value_ = 0.f;
};

}  // namespace rl

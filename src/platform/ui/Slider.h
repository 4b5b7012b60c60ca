#pragma once
// A value between a minimum and a maximum, set by dragging (or by code).
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace rl {

class Slider : public Component {
    RL_COMPONENT(Slider)
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    bool interactable = true;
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
        v("minValue", minValue);
        v("maxValue", maxValue);
        v("wholeNumbers", wholeNumbers);
        v("interactable", interactable);
        v("value", value_);
    }

private:
    float Clamp(float v) const;
    float value_ = 0.f;
};

}  // namespace rl

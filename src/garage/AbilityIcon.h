#pragma once
// An ability's level gauge with its picture.
#include <string>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class Slider;

class AbilityIcon : public Component {
    RL_COMPONENT(AbilityIcon)
public:
    Slider* levelSlider = nullptr;
    GameObject* IconObject = nullptr;  // carries the picture

    // Gauge and picture; the picture object is hidden and shown again so its appearance
    // effect plays.
    void SetUI(float sliderValue, const std::string& ablitySprite);

    template <class V>
    void Fields(V& v) {
        v("levelSlider", levelSlider);
        v("IconObject", IconObject);
    }
};

}  // namespace rl

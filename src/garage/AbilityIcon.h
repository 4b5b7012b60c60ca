#pragma once
// An ability's level gauge with its picture. The gauge is a slider (garage) or a filled bar
// (the in-room player cards).
#include <string>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class Slider;
class UiImage;

class AbilityIcon : public Component {
    RL_COMPONENT(AbilityIcon)
public:
    Slider* levelSlider = nullptr;
    UiImage* levelFill = nullptr;      // a bar filled from the left instead of a slider
    GameObject* IconObject = nullptr;  // carries the picture

    // Gauge and picture; the picture object is hidden and shown again so its appearance
    // effect plays.
    void SetUI(float sliderValue, const std::string& ablitySprite);

    template <class V>
    void Fields(V& v) {
        v("levelSlider", levelSlider);
        v("levelFill", levelFill);
        v("IconObject", IconObject);
    }
};

}  // namespace rl

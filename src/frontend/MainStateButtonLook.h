#pragma once
// The look of a bottom-bar button, following its animator's two states: "OnSelect
// animation" lifts and lights it, "On UnSelect animation" lets it settle back. The eased
// values are the animation; the animator's state is what the main-state machine sets.
#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class Graphic;

class MainStateButtonLook : public Component {
    RL_COMPONENT(MainStateButtonLook)
public:
    Graphic* background = nullptr;  // none: this object's image
    Graphic* label = nullptr;
    Vec4 selectedColor{1.f, 0.52f, 0.f, 1.f};
    Vec4 unselectedColor{0.1f, 0.12f, 0.17f, 0.92f};
    Vec4 selectedLabelColor{1.f};
    Vec4 unselectedLabelColor{0.72f, 0.76f, 0.84f, 1.f};
    float selectedScale = 1.08f;
    float rate = 10.f;  // share of the way per second

    void Update() override;

    // 0 settled unselected, 1 fully selected.
    float selection() const { return selection_; }

    template <class V>
    void Fields(V& v) {
        v("background", background);
        v("label", label);
        v("selectedColor", selectedColor);
        v("unselectedColor", unselectedColor);
        v("selectedLabelColor", selectedLabelColor);
        v("unselectedLabelColor", unselectedLabelColor);
        v("selectedScale", selectedScale);
        v("rate", rate);
    }

private:
    float selection_ = 0.f;
};

}  // namespace rl

#pragma once
// One distance of the in-room distance list: its length in metres, lit when it is the
// room's current distance.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class Text;

class DistanceItemButtonUI : public Component {
    RL_COMPONENT(DistanceItemButtonUI)
public:
    Vec4 ActiveButtonColor{1.f, 0.52f, 0.f, 1.f};
    Vec4 ActiveLabelColor{1.f};
    Text* LabelText = nullptr;

    void SetUI(int distanceIndex, bool isActive);
    void SetButtonEvent(std::function<void()> action);

    template <class V>
    void Fields(V& v) {
        v("ActiveButtonColor", ActiveButtonColor);
        v("ActiveLabelColor", ActiveLabelColor);
        v("LabelText", LabelText);
    }
};

}  // namespace rl

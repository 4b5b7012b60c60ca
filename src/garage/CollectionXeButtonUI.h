#pragma once
// One row of the garage's bike list: the bike's name and the tick of the bike raced with,
// drawn highlighted for the viewed bike.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class GameObject;
class Text;

class CollectionXeButtonUI : public Component {
    RL_COMPONENT(CollectionXeButtonUI)
public:
    Vec4 EnableButtonColor{1.f, 0.52f, 0.f, 1.f};
    Vec4 EnableLabelColor{1.f};
    Vec4 DisableButtonColor{0.1f, 0.12f, 0.17f, 0.92f};
    Vec4 DisableLabelColor{0.8f, 0.83f, 0.9f, 1.f};
    Text* XeNameText = nullptr;
    GameObject* UsingTick = nullptr;
    Text* XeStatusText = nullptr;  // our own addition: "OWNED" or the price, under the name

    void SetUI(int xeIndex, bool isUsing);
    void SetButtonEnable(bool isEnable);
    void SetButtonEvent(std::function<void()> action);

    template <class V>
    void Fields(V& v) {
        v("EnableButtonColor", EnableButtonColor);
        v("EnableLabelColor", EnableLabelColor);
        v("DisableButtonColor", DisableButtonColor);
        v("DisableLabelColor", DisableLabelColor);
        v("XeNameText", XeNameText);
        v("UsingTick", UsingTick);
        v("XeStatusText", XeStatusText);
    }
};

}  // namespace rl

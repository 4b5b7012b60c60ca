#pragma once
// A channel tab of the chat panel: a button whose colours show whether it is the chosen one.
#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class Text;
class UiImage;

class ChatTabButtonUI : public Component {
    RL_COMPONENT(ChatTabButtonUI)
public:
    Vec4 ActiveButtonColor{1.f, 0.52f, 0.f, 1.f};
    Vec4 ActiveLabelColor{1.f};
    Vec4 IdleButtonColor{0.1f, 0.12f, 0.17f, 0.9f};
    Vec4 IdleLabelColor{0.75f, 0.78f, 0.85f, 1.f};
    UiImage* background = nullptr;
    Text* label = nullptr;

    void SetSelected(bool selected);
    bool isSelected() const { return selected_; }

    template <class V>
    void Fields(V& v) {
        v("ActiveButtonColor", ActiveButtonColor);
        v("ActiveLabelColor", ActiveLabelColor);
        v("IdleButtonColor", IdleButtonColor);
        v("IdleLabelColor", IdleLabelColor);
        v("background", background);
        v("label", label);
    }

private:
    bool selected_ = false;
};

}  // namespace rl

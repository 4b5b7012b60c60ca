#pragma once
// A two-state tab (the equipment screen's slot tabs and the shop's filters): its background,
// text and icon take the selected or the normal colours.
#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class Text;
class UiImage;

class TabButton : public Component {
    RL_COMPONENT(TabButton)
public:
    Text* textComponent = nullptr;
    UiImage* iconComponent = nullptr;
    Vec4 NormalBackgroundColor{0.1f, 0.12f, 0.17f, 0.92f};
    Vec4 NormalComponentColor{0.78f, 0.8f, 0.86f, 1.f};
    Vec4 SelectedBackgroundColor{1.f, 0.52f, 0.f, 1.f};
    Vec4 SelectedComponentColor{1.f};

    void SetButtonSelected(bool isSelected);
    bool isSelected() const { return isSelected_; }

    template <class V>
    void Fields(V& v) {
        v("textComponent", textComponent);
        v("iconComponent", iconComponent);
        v("NormalBackgroundColor", NormalBackgroundColor);
        v("NormalComponentColor", NormalComponentColor);
        v("SelectedBackgroundColor", SelectedBackgroundColor);
        v("SelectedComponentColor", SelectedComponentColor);
    }

private:
    bool isSelected_ = false;
};

}  // namespace rl

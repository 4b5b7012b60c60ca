#pragma once
// One nation of the name editor's horizontal list: flag and label, highlighted when it is
// the nation being chosen.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

struct NationItem;
class Text;
class UiImage;

class NationItemUI : public Component {
    RL_COMPONENT(NationItemUI)
public:
    Vec4 EnableButtonColor{1.f, 0.52f, 0.f, 1.f};
    Vec4 EnableLabelColor{1.f};
    Vec4 DisableButtonColor{0.1f, 0.12f, 0.17f, 0.9f};
    Vec4 DisableLabelColor{0.75f, 0.78f, 0.85f, 1.f};
    UiImage* NationImage = nullptr;
    Text* NationLabel = nullptr;

    void SetUI(const NationItem& nationItem, std::function<void()> action = {});
    void SetButtonEnable(bool isEnable);

    template <class V>
    void Fields(V& v) {
        v("EnableButtonColor", EnableButtonColor);
        v("EnableLabelColor", EnableLabelColor);
        v("DisableButtonColor", DisableButtonColor);
        v("DisableLabelColor", DisableLabelColor);
        v("NationImage", NationImage);
        v("NationLabel", NationLabel);
    }
};

}  // namespace rl

#pragma once
// One button of the skin shop: the paint's picture with a border that marks the worn paint.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class SkinItem;
class Text;
class UiImage;

class SkinItemButtonUI : public Component {
    RL_COMPONENT(SkinItemButtonUI)
public:
    UiImage* SkinIcon = nullptr;
    UiImage* bodder = nullptr;
    Vec4 equipedColor{1.f, 0.52f, 0.f, 1.f};
    Vec4 unPurchaseColor{1.f, 1.f, 1.f, 0.12f};
    Text* SkinNameText = nullptr;  // our own addition: the paint's name

    void SetUI(const SkinItem& skinItem, bool isEquipment, std::function<void()> onClick);

    template <class V>
    void Fields(V& v) {
        v("SkinIcon", SkinIcon);
        v("bodder", bodder);
        v("equipedColor", equipedColor);
        v("unPurchaseColor", unPurchaseColor);
        v("SkinNameText", SkinNameText);
    }
};

}  // namespace rl

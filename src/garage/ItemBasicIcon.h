#pragma once
// An item's picture; with `enableLevelColor` its background takes the colour of the item's
// quality tier.
#include "platform/core/Component.h"

namespace rl {

class ItemInformationSO;
class UiImage;

class ItemBasicIcon : public Component {
    RL_COMPONENT(ItemBasicIcon)
public:
    bool enableLevelColor = true;
    UiImage* mask = nullptr;  // the background the tier colour goes on (none: this object's image)
    UiImage* ItemIcon = nullptr;

    void SetUI(const ItemInformationSO& item);

    template <class V>
    void Fields(V& v) {
        v("enableLevelColor", enableLevelColor);
        v("mask", mask);
        v("ItemIcon", ItemIcon);
    }
};

}  // namespace rl

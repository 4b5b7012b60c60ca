#pragma once
// One entry of the shop list: the item's picture and its price.
#include <functional>

#include "platform/core/Component.h"

namespace rl {

class ItemBasicIcon;
class ItemInformationSO;
class Text;

class ItemInShopUI : public Component {
    RL_COMPONENT(ItemInShopUI)
public:
    ItemBasicIcon* itemBasicIcon = nullptr;
    Text* itemPriceLabel = nullptr;
    Text* itemNameLabel = nullptr;  // our own addition: the name under the picture

    void SetUI(ItemInformationSO& item, std::function<void()> action);

    template <class V>
    void Fields(V& v) {
        v("itemBasicIcon", itemBasicIcon);
        v("itemPriceLabel", itemPriceLabel);
        v("itemNameLabel", itemNameLabel);
    }
};

}  // namespace rl

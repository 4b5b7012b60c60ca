#pragma once
// The details of one item (a shop item, or the item in the selected slot): picture, name,
// price, quality marks and every property line.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class ItemBasicIcon;
class ShopLibrarySO;
class Text;
class UiImage;

class ItemInformationInShopPannel : public Component {
    RL_COMPONENT(ItemInformationInShopPannel)
public:
    ItemBasicIcon* itemIcon = nullptr;
    Text* itemNameLabel = nullptr;
    Text* itemPriceLabel = nullptr;
    std::vector<UiImage*> starGroup;
    GameObject* itemPropertiesContent = nullptr;
    Text* itemPropertiesLabel = nullptr;

    void SetUI(int itemIndex);

    template <class V>
    void Fields(V& v) {
        v("itemIcon", itemIcon);
        v("itemNameLabel", itemNameLabel);
        v("itemPriceLabel", itemPriceLabel);
        v("starGroup", starGroup);
        v("itemPropertiesContent", itemPropertiesContent);
        v("itemPropertiesLabel", itemPropertiesLabel);
    }

private:
    void FitProperties();
    // The line saying what the item adds to the bike on the equipment screen; "" elsewhere.
    std::string ShareOnViewedBike(int itemIndex, const ShopLibrarySO& library) const;
};

}  // namespace rl

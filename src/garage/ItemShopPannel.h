#pragma once
// The item shop beside the equipment screen: five filter tabs, the list of items and the
// selected item's details with its BUY button. Buying puts the item into the slot selected
// on the equipment screen at the moment of the click.
#include <string>

#include "garage/ButtonRebinding.h"
#include "garage/GarageCanvasShowing.h"
#include "platform/core/Component.h"

namespace rl {

class Button;
class GameObject;
class TabButton;

class ItemShopPannel : public Component {
    RL_COMPONENT(ItemShopPannel)
public:
    static constexpr const char* kAlreadyEquipped = "ITEM IS ALREADY EQUIPPED";
    static constexpr const char* kPurchasedItem = "PURCHASED ITEM";
    static constexpr const char* kPurchaseFailHeader = "PURCHASED FAIL";

    TabButton* allItemFillter = nullptr;
    TabButton* forceItemFillter = nullptr;
    TabButton* maxspeedItemFillter = nullptr;
    TabButton* overFlowItemFillter = nullptr;
    TabButton* cluthSentivityItemFillter = nullptr;
    GameObject* ItemListContentTransform = nullptr;
    std::string ItemButtonUI = "Interface/Item In Shop Button";
    GameObject* ItemInformationPannel = nullptr;
    Button* BuyButton = nullptr;
    ItemFillter itemFillter = ItemFillter::All;

    void Start() override;
    void RefreshUI();
    void LoadAllItem() { Load(ItemFillter::All); }
    void LoadForceItem() { Load(ItemFillter::Force); }
    void LoadMaxSpeedItem() { Load(ItemFillter::MaxSpeed); }
    void LoadOverflowItem() { Load(ItemFillter::OverflowDuration); }
    void LoadCluthSentivityItem() { Load(ItemFillter::CluthSentivity); }
    // Buys item p into slot s of bike b.
    void OnBuyItem(int pointerIndex, int slot, int xeIndex);

    template <class V>
    void Fields(V& v) {
        v("allItemFillter", allItemFillter);
        v("forceItemFillter", forceItemFillter);
        v("maxspeedItemFillter", maxspeedItemFillter);
        v("overFlowItemFillter", overFlowItemFillter);
        v("cluthSentivityItemFillter", cluthSentivityItemFillter);
        v("ItemListContentTransform", ItemListContentTransform);
        v("ItemButtonUI", ItemButtonUI);
        v("ItemInformationPannel", ItemInformationPannel);
        v("BuyButton", BuyButton);
        v("itemFillter", itemFillter);
    }

private:
    ButtonRebinding buyAction_;
    void Load(ItemFillter fillter);
    void LoadItemList();
    void OnSelectItem(int pointerIndex);
    void FitListToContent();
};

}  // namespace rl

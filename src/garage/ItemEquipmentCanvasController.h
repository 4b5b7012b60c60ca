#pragma once
// The garage's item equipment screen: the viewed bike's five slots (tabs with pictures), the
// item in the selected slot with its SELL button, and the item shop beside them.
#include <vector>

#include "garage/ButtonRebinding.h"

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class Button;
class GameObject;
class ItemBasicIcon;
class ItemInformationInShopPannel;
class TabButton;
class Text;

class ItemEquipmentCanvasController : public Component, public SceneInstance<ItemEquipmentCanvasController> {
    RL_COMPONENT(ItemEquipmentCanvasController)
public:
    static constexpr const char* kSellHeader = "SELL THIS ITEM?";

    int showingXeIndex = 0;
    Text* headerLabelText = nullptr;  // never written by the screen
    std::vector<TabButton*> SlotTabButtons;  // slot 0 to 4
    std::vector<ItemBasicIcon*> SlotItemIcons;
    GameObject* ShopContentPannel = nullptr;  // carries the ItemShopPannel
    GameObject* ItemEquipmentPannel = nullptr;
    ItemInformationInShopPannel* _itemInfPannel = nullptr;
    Button* sellButton = nullptr;
    int selectedItemSlot = 0;

    void Start() override;
    void RefreshUI();
    void RefreshItemEquipment();
    void SetToSlot(int slotIndex);
    void RefreshItemEquipmentPannel();
    // Asks, then sells the item in the selected slot at that price.
    void OnSellItem(int32_t itemPrice);

    template <class V>
    void Fields(V& v) {
        v("showingXeIndex", showingXeIndex);
        v("headerLabelText", headerLabelText);
        v("SlotTabButtons", SlotTabButtons);
        v("SlotItemIcons", SlotItemIcons);
        v("ShopContentPannel", ShopContentPannel);
        v("ItemEquipmentPannel", ItemEquipmentPannel);
        v("_itemInfPannel", _itemInfPannel);
        v("sellButton", sellButton);
        v("selectedItemSlot", selectedItemSlot);
    }

private:
    ButtonRebinding sellAction_;
    void SellNow(int32_t sellPrice);
    int32_t PointerInSelectedSlot() const;
};

}  // namespace rl

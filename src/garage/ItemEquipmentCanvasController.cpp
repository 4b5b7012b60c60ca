/*
 * Shows the equipment slots of the bike viewed in the garage and sells the part in the selected
 * one. RefreshUI copies the garage's viewed bike into showingXeIndex, and that index together with
 * selectedItemSlot addresses the saved slot that the later reads and the sale work on. A slot
 * holds an item pointer, and 0 means it is empty. A sale goes from the sell button through a
 * confirmation box to SellNow, which changes the save first and then redraws the screen from it.
 */
#include "garage/ItemEquipmentCanvasController.h"

#include <string>

#include "economy/SaveLoadSystem.h"
#include "economy/ShopLibrarySO.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "frontend/UI_FXsound.h"
#include "garage/GarageMainStateController.h"
#include "garage/GarageRules.h"
#include "garage/ItemBasicIcon.h"
#include "garage/ItemInformationInShopPannel.h"
#include "garage/ItemShopPannel.h"
#include "garage/TabButton.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rl {

void ItemEquipmentCanvasController::Start() {
    for (size_t i = 0; i < SlotTabButtons.size(); ++i) {
        Button* button = SlotTabButtons[i] ? SlotTabButtons[i]->GetComponent<Button>() : nullptr;
        // Each handler keeps its own copy of the index, because the loop counter is gone by the
        // time a tab is clicked.
        const int slot = int(i);
        if (button) button->onClick.AddListener([this, slot] { SetToSlot(slot); });
    }
}

void ItemEquipmentCanvasController::RefreshUI() {
    const GarageMainStateController* garage = GarageMainStateController::Instance;
    showingXeIndex = garage ? garage->xeViewIndex : 0;
    RefreshItemEquipment();
    if (ShopContentPannel) ShopContentPannel->SetActive(false);
    // SetToSlot switches the shop panel back on, so the shop refresh below works on an active
    // panel.
    SetToSlot(0);
    if (auto* shop = ShopContentPannel ? ShopContentPannel->GetComponent<ItemShopPannel>() : nullptr) shop->RefreshUI();
}

int32_t ItemEquipmentCanvasController::PointerInSelectedSlot() const {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // A bike without a record reads as 0, the same as an empty slot, so the caller just keeps the
    // item panel hidden.
    if (!saves || showingXeIndex < 0 || showingXeIndex >= int(saves->chosenBikeInformations().size())) return 0;
    return saves->chosenBikeInformations()[size_t(showingXeIndex)].getXeEquipmentItem()->getPointerAtSlot(selectedItemSlot);
}

void ItemEquipmentCanvasController::RefreshItemEquipment() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    auto library = ShopLibrarySO::GetLocalFile();
    if (!saves || !library || showingXeIndex < 0 || showingXeIndex >= int(saves->chosenBikeInformations().size())) return;
    const auto& slots = *saves->chosenBikeInformations()[size_t(showingXeIndex)].getXeEquipmentItem();
    // Empty slots are drawn too: pointer 0 is looked up like any other, so the library has to have
    // an entry for it.
    for (size_t i = 0; i < SlotItemIcons.size(); ++i)
        if (SlotItemIcons[i]) SlotItemIcons[i]->SetUI(*library->getItemInf(slots.getPointerAtSlot(int(i))));
}

void ItemEquipmentCanvasController::SetToSlot(int slotIndex) {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayEquipmentButtonSound();
    // Set before the item panel is refreshed, which reads the pointer through this field.
    selectedItemSlot = slotIndex;
    for (TabButton* tab : SlotTabButtons)
        if (tab) tab->SetButtonSelected(false);
    // An index outside the tabs leaves them all unselected.
    if (slotIndex >= 0 && slotIndex < int(SlotTabButtons.size()) && SlotTabButtons[size_t(slotIndex)])
        SlotTabButtons[size_t(slotIndex)]->SetButtonSelected(true);
    RefreshItemEquipmentPannel();
    if (ShopContentPannel) {
        ShopContentPannel->SetActive(false);
        ShopContentPannel->SetActive(true);
    }
}

void ItemEquipmentCanvasController::RefreshItemEquipmentPannel() {
    const int32_t pointer = PointerInSelectedSlot();
    // Hidden first, so an empty slot leaves no details of the previous one on screen.
    if (ItemEquipmentPannel) ItemEquipmentPannel->SetActive(false);
    if (pointer == 0) return;
    if (ItemEquipmentPannel) ItemEquipmentPannel->SetActive(true);
    if (_itemInfPannel) _itemInfPannel->SetUI(pointer);
    auto library = ShopLibrarySO::GetLocalFile();
    if (!sellButton || !library) return;
    // The price is fixed when the button is bound, so this must run again whenever the slot or its
    // content changes. An item without a price counts as 0.
    const int32_t price = library->getItemInf(pointer)->getItemPrice().value_or(0);
    sellAction_.Bind(sellButton, [this, price] { OnSellItem(price); });
}

void ItemEquipmentCanvasController::OnSellItem(int32_t itemPrice) {
    // A price of 99 gives 39.6, so 39 coins are offered.
    const int32_t sellPrice = ItemSellPrice(itemPrice);
    MessengerManager* boxes = MessengerManager::Instance;
    if (!boxes) return;
    // The box captures the computed amount, so the coins paid are the ones it displayed; bike and
    // slot are read on confirmation.
    boxes->Open_OkCancel_UImessenger(MessengerType::Question, kSellHeader,
                                     "Sell price: <b>" + std::to_string(sellPrice) + " coin</b> \n Are you sure?",
                                     [this, sellPrice] { SellNow(sellPrice); });
}

void ItemEquipmentCanvasController::SellNow(int32_t sellPrice) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!saves) return;
    {
        auto change = saves->BatchSaves();  // the emptied slot and the coins land together
        saves->AddMoney(sellPrice);
        saves->SetEquipmentItem(showingXeIndex, selectedItemSlot, 0);
    }
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayUnEquipmentButtonSound();
    // The slot now reads 0, so its icon is redrawn as empty and the item panel hides.
    RefreshItemEquipment();
    RefreshItemEquipmentPannel();
    if (CanvasManager* canvas = CanvasManager::Instance) canvas->RefreshPlayerDataUI();
}

RL_REGISTER_COMPONENT(ItemEquipmentCanvasController)

}  // namespace rl

/*
 * Lists the shop's items under the chosen filter, shows the selected one and buys it into an
 * equipment slot. A filter tab stores its filter and rebuilds the whole list; clicking a row opens
 * the details and binds the buy button to that item. The equipment screen supplies the bike for
 * filtering and the bike and slot for buying, so without it the buy button does nothing. A
 * purchase passes its checks first, then changes the save, and finally has the equipment screen
 * and the player data redrawn.
 */
#include "garage/ItemShopPannel.h"

#include <vector>

#include "economy/GameMathf.h"
#include "economy/SaveLoadSystem.h"
#include "economy/ShopLibrarySO.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "frontend/UI_FXsound.h"
#include "garage/GarageRules.h"
#include "garage/ItemEquipmentCanvasController.h"
#include "garage/ItemInShopUI.h"
#include "garage/ItemInformationInShopPannel.h"
#include "garage/TabButton.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace rl {
namespace {

// Leaves the object active whatever its state was, passing through inactive on the way.
void Restart(GameObject* object) {
    if (!object) return;
    object->SetActive(false);
    object->SetActive(true);
}

}  // namespace

void ItemShopPannel::Start() {
    auto wire = [](TabButton* tab, std::function<void()> action) {
        // A tab that is unset or carries no Button is skipped, and the other filters still work.
        if (Button* button = tab ? tab->GetComponent<Button>() : nullptr) button->onClick.AddListener(std::move(action));
    };
    wire(allItemFillter, [this] { LoadAllItem(); });
    wire(forceItemFillter, [this] { LoadForceItem(); });
    wire(maxspeedItemFillter, [this] { LoadMaxSpeedItem(); });
    wire(overFlowItemFillter, [this] { LoadOverflowItem(); });
    wire(cluthSentivityItemFillter, [this] { LoadCluthSentivityItem(); });
}

void ItemShopPannel::RefreshUI() {
    // Nothing is selected after a refresh, so the details and the buy button stay hidden until
    // OnSelectItem shows them.
    if (ItemInformationPannel) ItemInformationPannel->SetActive(false);
    if (BuyButton) BuyButton->gameObject().SetActive(false);
    Load(ItemFillter::All);
}

void ItemShopPannel::Load(ItemFillter fillter) {
    itemFillter = fillter;
    LoadItemList();
}

void ItemShopPannel::LoadItemList() {
    if (!ItemListContentTransform) return;
    Transform& content = ItemListContentTransform->transform();
    // Walks a copy of the child list, so destroying rows cannot disturb the loop.
    for (Transform* child : std::vector<Transform*>(content.children())) scene().Destroy(child->gameObject());

    auto library = ShopLibrarySO::GetLocalFile();
    if (!library) return;
    // Clears every tab first; the switch below then lights the one that matches the filter.
    for (TabButton* tab : {allItemFillter, forceItemFillter, maxspeedItemFillter, overFlowItemFillter, cluthSentivityItemFillter})
        if (tab) tab->SetButtonSelected(false);

    ShopLibrarySO::ItemList items;
    const ItemEquipmentCanvasController* equipment = ItemEquipmentCanvasController::Instance;
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto bike = catalogue && equipment ? catalogue->getXeInformationSO(equipment->showingXeIndex) : nullptr;
    // The filters are given the catalogue bike's standard engine, not its tuned one. Without a
    // bike they get default engine properties, and the list is still built.
    const EngineProperties engine = bike ? bike->StandardEngineOption().engineProperties() : EngineProperties{};
    switch (itemFillter) {
        case ItemFillter::Force:
            if (forceItemFillter) forceItemFillter->SetButtonSelected(true);
            items = library->getForceItemList(engine);
            break;
        case ItemFillter::MaxSpeed:
            if (maxspeedItemFillter) maxspeedItemFillter->SetButtonSelected(true);
            items = library->getMaxspeedItemList(engine);
            break;
        case ItemFillter::OverflowDuration:
            if (overFlowItemFillter) overFlowItemFillter->SetButtonSelected(true);
            items = library->getOverflowDurtationItemList(engine);
            break;
        case ItemFillter::CluthSentivity:
            if (cluthSentivityItemFillter) cluthSentivityItemFillter->SetButtonSelected(true);
            items = library->getCluthSentivityItemList(engine);
            break;
        // Covers All and also any stored value that is not a known filter.
        default:
            if (allItemFillter) allItemFillter->SetButtonSelected(true);
            items = library->getAllItemList();
            break;
    }
    for (const auto& item : items) {
        GameObject* row = Templates::Instantiate(scene(), ItemButtonUI, &content);
        ItemInShopUI* ui = row ? row->GetComponent<ItemInShopUI>() : nullptr;
        // Every row comes from the same template, so one failure ends the build instead of logging
        // the same error for each item.
        if (!ui) {
            Log::Error("ItemShopPannel: the row template \"" + ItemButtonUI + "\" has no ItemInShopUI");
            return;
        }
        // The row keeps the item's pointer number, which OnSelectItem uses to look the item up
        // again.
        const int pointer = item->pointerIndex();
        ui->SetUI(*item, [this, pointer] { OnSelectItem(pointer); });
    }
    // Delayed because the height of the new rows can be measured only after they have been laid
    // out.
    Invoke(0.f, [this] { FitListToContent(); });
}

void ItemShopPannel::FitListToContent() {
    RectTransform* rect = ItemListContentTransform ? ItemListContentTransform->GetComponent<RectTransform>() : nullptr;
    if (!rect) return;
    // Measures the height at the list's present width, so the scroll range follows the number of
    // rows the filter left.
    rect->sizeDelta.y = PreferredSize(*ItemListContentTransform, 1, rect->size().x);
    rect->anchoredPosition = {0.f, 0.f};  // the list starts at its top
}

void ItemShopPannel::OnSelectItem(int pointerIndex) {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayItemButtonSound();
    // Comes before SetUI, so the details are filled in on an active panel.
    Restart(ItemInformationPannel);
    if (auto* details = ItemInformationPannel ? ItemInformationPannel->GetComponent<ItemInformationInShopPannel>() : nullptr)
        details->SetUI(pointerIndex);
    if (!BuyButton) return;
    BuyButton->gameObject().SetActive(true);
    // The slot and bike are read at the click: the player may pick another slot first.
    buyAction_.Bind(BuyButton, [this, pointerIndex] {
        const ItemEquipmentCanvasController* equipment = ItemEquipmentCanvasController::Instance;
        if (equipment) OnBuyItem(pointerIndex, equipment->selectedItemSlot, equipment->showingXeIndex);
    });
}

void ItemShopPannel::OnBuyItem(int pointerIndex, int slot, int xeIndex) {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlaySelectButtonSound();
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    auto library = ShopLibrarySO::GetLocalFile();
    MessengerManager* boxes = MessengerManager::Instance;
    // The index is checked here because the record is taken by reference below.
    if (!saves || !library || xeIndex < 0 || xeIndex >= int(saves->chosenBikeInformations().size())) return;
    const int64_t coins = saves->playerData().getMoney();
    // An item without a price costs 0.
    const int32_t price = library->getItemInf(pointerIndex)->getItemPrice().value_or(0);

    ChosenBikeInformation& bike = saves->chosenBikeInformations()[size_t(xeIndex)];
    // Only the target slot is compared, so the same part may sit in another slot of this bike.
    // This comes before the money check, so a player short of coins is still told that the part is
    // already fitted.
    if (bike.getXeEquipmentItem()->getPointerAtSlot(slot) == pointerIndex) {
        if (boxes) boxes->Open_TopLite_UImessenger(MessengerType::Warning, kAlreadyEquipped);
        return;
    }
    // With 500 coins a price of 500 passes and leaves 0, while 501 is refused before anything is
    // saved.
    if (!CanAfford(coins, price)) {
        if (boxes)
            boxes->Open_SingleOk_UImessenger(MessengerType::Error, kPurchaseFailHeader,
                                             "You don't have enough <b>" + GameMathf::ToMoneyString(price) + " coin</b> to by this item!");
        return;
    }
    {
        auto change = saves->BatchSaves();  // the part and its price land together
        // Replaces whatever the slot held; nothing is credited here for the old part, unlike a
        // sale on the equipment screen.
        saves->SetEquipmentItem(xeIndex, slot, pointerIndex);
        // Widened to 64 bits before the sign is turned, and skipped for a free item. A price of
        // 300 adds -300.
        if (price > 0) saves->AddMoney(-int64_t(price));
    }
    if (ItemEquipmentCanvasController* equipment = ItemEquipmentCanvasController::Instance) {
        // Runs after the slot is written, since both calls read it back: first the icons, then the
        // item panel with its sell price.
        equipment->RefreshItemEquipment();
        equipment->RefreshItemEquipmentPannel();
    }
    if (boxes) boxes->Open_TopLite_UImessenger(MessengerType::Congratulations, kPurchasedItem);
    // Brings the displayed player data up to date with the coins just spent.
    if (CanvasManager* canvas = CanvasManager::Instance) canvas->RefreshPlayerDataUI();
}

RL_REGISTER_COMPONENT(ItemShopPannel)

}  // namespace rl

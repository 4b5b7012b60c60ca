/*
 * Fills the details panel for one item and then sizes its scrolling text. SetUI writes the
 * picture, name, stars, price and properties, and adds a line on what the part gives the bike on
 * the equipment screen when that can be worked out. FitProperties follows through Invoke, because
 * it measures the text SetUI has just set.
 */
#include "garage/ItemInformationInShopPannel.h"

#include "economy/ChosenBikeInformation.h"
#include "economy/GameMathf.h"
#include "economy/ShopLibrarySO.h"
#include "economy/UnifiedConstantSO.h"
#include "economy/XeInformationSO.h"
#include "garage/GarageRecords.h"
#include "garage/ItemBasicIcon.h"
#include "garage/ItemEquipmentCanvasController.h"
#include "garage/ItemShareLabel.h"
#include "garage/ItemUIsettingSO.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

void ItemInformationInShopPannel::SetUI(int itemIndex) {
    auto library = ShopLibrarySO::GetLocalFile();
    if (!library) return;
    auto item = library->getItemInf(itemIndex);
    if (itemIcon) itemIcon->SetUI(*item);
    if (itemNameLabel) itemNameLabel->text = item->itemName;
    auto look = ItemUIsettingSO::GetLocalFile();
    // Quality is shown by how many stars are active: level 3 lights stars 0, 1 and 2 and hides the
    // rest. All of them take the colour of that one level.
    for (size_t j = 0; j < starGroup.size(); ++j) {
        if (!starGroup[j]) continue;
        if (look) starGroup[j]->color = look->getLevelColor(item->qualityLevel());
        starGroup[j]->gameObject().SetActive(int(j) < item->qualityLevel());
    }
    if (itemPriceLabel) itemPriceLabel->text = GameMathf::ToMoneyString(item->getItemPrice().value_or(0));
    if (itemPropertiesLabel) itemPropertiesLabel->text = item->getAllPropertiesLabel() + ShareOnViewedBike(itemIndex, *library);
    // The label's height is known once it has been laid out: the next frame.
    Invoke(0.f, [this] { FitProperties(); });
}

std::string ItemInformationInShopPannel::ShareOnViewedBike(int itemIndex, const ShopLibrarySO& library) const {
    const ItemEquipmentCanvasController* screen = ItemEquipmentCanvasController::Instance;
    auto constants = UnifiedConstantSO::GetLocalFile();
    // Pointer 0 is the empty slot and adds nothing to a bike, so it gets no line.
    if (!screen || !constants || itemIndex == 0) return "";
    const ChosenBikeInformation* record = GarageBikeRecord(screen->showingXeIndex);
    auto bike = GarageCatalogueBike(screen->showingXeIndex);
    // Both the catalogue engine and the player's abilities are needed for the comparison; with
    // either missing the properties stand alone.
    if (!record || !bike || !record->getAbilityVarible()) return "";
    return "\n" + ItemShareLabel(*bike, *record->getAbilityVarible(), itemIndex, library, *constants);
}

void ItemInformationInShopPannel::FitProperties() {
    if (!itemPropertiesLabel) return;
    RectTransform* label = itemPropertiesLabel->gameObject().GetComponent<RectTransform>();
    if (!label) return;
    // Measures the height the text needs at the label's present width and adds 50 units of room:
    // 210 of text gives 260.
    const float height = PreferredSize(itemPropertiesLabel->gameObject(), 1, label->size().x) + 50.f;
    label->sizeDelta.y = height;
    RectTransform* content = itemPropertiesContent ? itemPropertiesContent->GetComponent<RectTransform>() : nullptr;
    if (!content) return;
    // The content gets the same height as the label, so the scrolled area matches the text.
    content->sizeDelta.y = height;
    // Put back to the origin after the resize, so a position scrolled to for an earlier item does
    // not carry over.
    Invoke(0.f, [content] { content->anchoredPosition = {0.f, 0.f}; });
}

RL_REGISTER_COMPONENT(ItemInformationInShopPannel)

}  // namespace rl

/*
 * Fills the details of one item, found by its index in the shop library, then sizes the property
 * text and its container to fit. The work is spread over deferred steps: SetUI writes the
 * contents, FitProperties measures them, and a last callback moves the container.
 */
#include "garage/ItemInformationInShopPannel.h"

#include "economy/GameMathf.h"
#include "economy/ShopLibrarySO.h"
#include "garage/ItemBasicIcon.h"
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
    // Mark j is shown while j is below the quality level: level 3 shows marks 0, 1 and 2, level 0
    // none. They share the one colour of that level.
    for (size_t j = 0; j < starGroup.size(); ++j) {
        if (!starGroup[j]) continue;
        if (look) starGroup[j]->color = look->getLevelColor(item->qualityLevel());
        starGroup[j]->gameObject().SetActive(int(j) < item->qualityLevel());
    }
    if (itemPriceLabel) itemPriceLabel->text = GameMathf::ToMoneyString(item->getItemPrice().value_or(0));
    if (itemPropertiesLabel) itemPropertiesLabel->text = item->getAllPropertiesLabel();
    // The label's height is known once it has been laid out: the next frame.
    Invoke(0.f, [this] { FitProperties(); });
}

void ItemInformationInShopPannel::FitProperties() {
    if (!itemPropertiesLabel) return;
    RectTransform* label = itemPropertiesLabel->gameObject().GetComponent<RectTransform>();
    if (!label) return;
    // The height is measured for the label's present width. A text that needs 200 gets 250.
    const float height = PreferredSize(itemPropertiesLabel->gameObject(), 1, label->size().x) + 50.f;
    label->sizeDelta.y = height;
    RectTransform* content = itemPropertiesContent ? itemPropertiesContent->GetComponent<RectTransform>() : nullptr;
    if (!content) return;
    content->sizeDelta.y = height;
    // Puts the container back at its origin after its new height has been set.
    Invoke(0.f, [content] { content->anchoredPosition = {0.f, 0.f}; });
}

RL_REGISTER_COMPONENT(ItemInformationInShopPannel)

}  // namespace rl

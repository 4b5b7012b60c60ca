/*
 * Fills one row of the shop list from an item and hooks the caller's action to the button on the
 * row's own object, skipping any label or picture that isn't set.
 */
#include "garage/ItemInShopUI.h"

#include "economy/GameMathf.h"
#include "economy/ItemInformationSO.h"
#include "garage/ItemBasicIcon.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rl {

void ItemInShopUI::SetUI(ItemInformationSO& item, std::function<void()> action) {
    if (itemBasicIcon) itemBasicIcon->SetUI(item);
    // An item without a price is shown as costing 0.
    if (itemPriceLabel) itemPriceLabel->text = GameMathf::ToMoneyString(item.getItemPrice().value_or(0));
    if (itemNameLabel) itemNameLabel->text = item.itemName;
    if (Button* button = GetComponent<Button>(); button && action) button->onClick.AddListener(std::move(action));
}

RL_REGISTER_COMPONENT(ItemInShopUI)

}  // namespace rl

/*
 * Shows an item's picture and, when enabled, tints its background by quality level.
 */
#include "garage/ItemBasicIcon.h"

#include "economy/ItemInformationSO.h"
#include "garage/ItemUIsettingSO.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/UiImage.h"

namespace rl {

void ItemBasicIcon::SetUI(const ItemInformationSO& item) {
    if (ItemIcon) ItemIcon->texture = item.itemIcon;
    if (!enableLevelColor) return;
    // An assigned mask takes the colour; otherwise this object's own image does. Without either,
    // or without settings, the colour stays unchanged.
    UiImage* background = mask ? mask : GetComponent<UiImage>();
    auto look = ItemUIsettingSO::GetLocalFile();
    if (background && look) background->color = look->getLevelColor(item.qualityLevel());
}

RL_REGISTER_COMPONENT(ItemBasicIcon)

}  // namespace rl

/*
 * Loads the item look settings from their fixed path and picks a colour for a quality level.
 */
#include "garage/ItemUIsettingSO.h"

#include <algorithm>

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<ItemUIsettingSO> ItemUIsettingSO::GetLocalFile() { return Resources::Load<ItemUIsettingSO>(kPath); }

Vec4 ItemUIsettingSO::getLevelColor(int qualityLevel) const {
    if (ItemLevelColors.empty()) return Vec4(1.f);
    // With 4 colours, level 6 takes index 3 and level -1 index 0.
    return ItemLevelColors[size_t(std::clamp(qualityLevel, 0, int(ItemLevelColors.size()) - 1))];
}

RL_REGISTER_RESOURCE(ItemUIsettingSO)

}  // namespace rl

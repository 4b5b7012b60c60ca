/*
 * Prices a skin by scaling its own constant with the economy's factors, which are either passed in
 * or loaded on demand.
 */
#include "economy/SkinItem.h"

#include <utility>

#include "economy/UnifiedConstantSO.h"

namespace rl {

SkinItem::SkinItem(std::string skinModel, std::string skinName, std::string skinIcon, float constantPrice)
    : SkinModel(std::move(skinModel)),
      SkinName(std::move(skinName)),
      SkinIcon(std::move(skinIcon)),
      constantPrice(constantPrice) {}

// When the factors are missing, virtualPrice keeps its previous value, so only a returned number
// shows that it was refreshed.
std::optional<int32_t> SkinItem::getSkinPrice() {
    auto constants = UnifiedConstantSO::GetLocalFile();
    if (!constants) return std::nullopt;
    return getSkinPrice(*constants);
}

int32_t SkinItem::getSkinPrice(const UnifiedConstantSO& constants) {
    virtualPrice = constants.getSkinPrice(constantPrice);
    return virtualPrice;
}

}  // namespace rl

/*
 * Prices a shop item, builds its description and tells which bonuses it gives a particular engine.
 * Each question has a form that takes the scale factors and one that loads them and passes them
 * on, with its own answer when they cannot be loaded. The four bonus questions share a single
 * search through the item's properties and differ only in the getter they hand to it.
 */
#include "economy/ItemInformationSO.h"

#include <utility>

#include "economy/UnifiedConstantSO.h"
#include "platform/json/FieldIO.h"

namespace rl {

// The pointer index and virtualPrice start at 0 here; they are filled later by SetPointerIndex and
// getItemPrice.
ItemInformationSO::ItemInformationSO(std::string itemName, std::string itemIcon, int32_t qualityLevel,
                                     float constantPrice, std::vector<ItemProperties> properties)
    : itemIcon(std::move(itemIcon)),
      itemName(std::move(itemName)),
      _qualityLevel(qualityLevel),
      constantPrice(constantPrice),
      _itemProperties(std::move(properties)) {}

std::optional<int32_t> ItemInformationSO::getItemPrice() {
    auto constants = UnifiedConstantSO::GetLocalFile();
    if (!constants) return std::nullopt;
    return getItemPrice(*constants);
}

int32_t ItemInformationSO::getItemPrice(const UnifiedConstantSO& constants) {
    // Storing the result is why this method is not const. VirtualPrice() repeats the last price
    // worked out, so after the scale factors change it stays old until this runs again.
    virtualPrice = constants.getRealXePrice(constantPrice);
    return virtualPrice;
}

std::string ItemInformationSO::getAllPropertiesLabel() const {
    auto constants = UnifiedConstantSO::GetLocalFile();
    // Both arms must give one type, so a loaded asset is copied into a temporary that lives until
    // the call returns.
    return getAllPropertiesLabel(constants ? *constants : UnifiedConstantSO{});
}

std::string ItemInformationSO::getAllPropertiesLabel(const UnifiedConstantSO& constants) const {
    std::string text;
    for (const ItemProperties& property : _itemProperties) {
        // A property of kind All without positive bonuses has an empty label, yet still adds a
        // blank line.
        text += property.getItemPropertiesLabel(constants);
        text += "\n";
    }
    return text;
}

bool ItemInformationSO::HasBonus(const EngineProperties& engine, const UnifiedConstantSO& constants,
                                 BonusGetter bonus) const {
    for (const ItemProperties& property : _itemProperties)
        if (property.canUsing(engine) && (property.*bonus)(constants) > 0.f) return true;
    return false;
}

bool ItemInformationSO::HasBonus(const EngineProperties& engine, BonusGetter bonus) const {
    auto constants = UnifiedConstantSO::GetLocalFile();
    // The null test comes first, so the pointer is followed only when the asset was loaded.
    return constants && HasBonus(engine, *constants, bonus);
}

bool ItemInformationSO::isItemBonusForce(const EngineProperties& engine, const UnifiedConstantSO& constants) const {
    // The getter's name is overloaded; the BonusGetter parameter type selects the version that
    // takes the scale factors.
    return HasBonus(engine, constants, &ItemProperties::getBonusForce);
}
bool ItemInformationSO::isItemBonusMaxSpeed(const EngineProperties& engine, const UnifiedConstantSO& constants) const {
    return HasBonus(engine, constants, &ItemProperties::getBonusMaxSpeed);
}
bool ItemInformationSO::isItemBonusOverflowDuration(const EngineProperties& engine,
                                                    const UnifiedConstantSO& constants) const {
    return HasBonus(engine, constants, &ItemProperties::getBonusOverflowDuration);
}
bool ItemInformationSO::isItemBonusCluthSentivity(const EngineProperties& engine,
                                                  const UnifiedConstantSO& constants) const {
    return HasBonus(engine, constants, &ItemProperties::getBonusCluthSentivity);
}

bool ItemInformationSO::isItemBonusForce(const EngineProperties& engine) const {
    return HasBonus(engine, &ItemProperties::getBonusForce);
}
bool ItemInformationSO::isItemBonusMaxSpeed(const EngineProperties& engine) const {
    return HasBonus(engine, &ItemProperties::getBonusMaxSpeed);
}
bool ItemInformationSO::isItemBonusOverflowDuration(const EngineProperties& engine) const {
    return HasBonus(engine, &ItemProperties::getBonusOverflowDuration);
}
bool ItemInformationSO::isItemBonusCluthSentivity(const EngineProperties& engine) const {
    return HasBonus(engine, &ItemProperties::getBonusCluthSentivity);
}

RL_REGISTER_RESOURCE(ItemInformationSO)

}  // namespace rl

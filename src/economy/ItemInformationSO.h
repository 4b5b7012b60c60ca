#pragma once
// One engine item of the shop, a settings asset of its own ("Item Shop/Items/<name>").
// It is known everywhere by its position in the item library, its pointer index.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/EngineProperties.h"
#include "economy/ItemProperties.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class UnifiedConstantSO;

class ItemInformationSO : public ScriptableObject {
    RL_RESOURCE(ItemInformationSO)

public:
    ItemInformationSO() = default;
    // For items made in code (tests, tools); the game loads its items from content.
    ItemInformationSO(std::string itemName, std::string itemIcon, int32_t qualityLevel, float constantPrice,
                      std::vector<ItemProperties> properties);

    std::string itemIcon;  // image path of the item's picture
    std::string itemName;

    int32_t pointerIndex() const { return _pointerIndex; }
    void SetPointerIndex(int32_t value) { _pointerIndex = value; }
    int32_t qualityLevel() const { return _qualityLevel; }
    const std::vector<ItemProperties>& itemProperties() const { return _itemProperties; }
    int32_t VirtualPrice() const { return virtualPrice; }
    float ConstantPrice() const { return constantPrice; }

    // Whole coins of the price constant; also kept in virtualPrice. None when the scale
    // factors asset is missing.
    std::optional<int32_t> getItemPrice();
    int32_t getItemPrice(const UnifiedConstantSO& constants);

    // Every property's text followed by a line break; empty for an item without properties.
    std::string getAllPropertiesLabel() const;
    std::string getAllPropertiesLabel(const UnifiedConstantSO& constants) const;

    // Whether some property applies to that engine and raises the bonus above 0. Without
    // the scale factors asset nothing counts as a bonus.
    bool isItemBonusForce(const EngineProperties& engine) const;
    bool isItemBonusMaxSpeed(const EngineProperties& engine) const;
    bool isItemBonusOverflowDuration(const EngineProperties& engine) const;
    bool isItemBonusCluthSentivity(const EngineProperties& engine) const;
    bool isItemBonusForce(const EngineProperties& engine, const UnifiedConstantSO& constants) const;
    bool isItemBonusMaxSpeed(const EngineProperties& engine, const UnifiedConstantSO& constants) const;
    bool isItemBonusOverflowDuration(const EngineProperties& engine, const UnifiedConstantSO& constants) const;
    bool isItemBonusCluthSentivity(const EngineProperties& engine, const UnifiedConstantSO& constants) const;

    template <class V>
    void Fields(V& v) {
        v("_pointerIndex", _pointerIndex);
        v("itemIcon", itemIcon);
        v("itemName", itemName);
        v("_qualityLevel", _qualityLevel);
        v("virtualPrice", virtualPrice);
        v("constantPrice", constantPrice);
        v("_itemProperties", _itemProperties);
    }

private:
    using BonusGetter = float (ItemProperties::*)(const UnifiedConstantSO&) const;
    bool HasBonus(const EngineProperties& engine, const UnifiedConstantSO& constants, BonusGetter bonus) const;
    bool HasBonus(const EngineProperties& engine, BonusGetter bonus) const;

    int32_t _pointerIndex = 0;
    int32_t _qualityLevel = 0;
    int32_t virtualPrice = 0;
    float constantPrice = 0.f;
    std::vector<ItemProperties> _itemProperties;
};

}  // namespace rl

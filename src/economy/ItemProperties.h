#pragma once
// One property of an engine item: the kind of engine it applies to and four bonus constants
// that become percentages through the economy's scale factors.
#include <string>

#include "economy/EngineProperties.h"
#include "economy/ItemKinds.h"

namespace rl {

class UnifiedConstantSO;

class ItemProperties {
public:
    ItemProperties() = default;
    ItemProperties(PropertiesUsingFor usingFor, float forceConstant, float maxSpeedConstant,
                   float overflowDurationConstant, float cluthSentivityConstant);

    PropertiesUsingFor propertiesUsingFor() const { return _propertiesUsingFor; }
    float bonusForceConstant() const { return _bonusForceConstant; }
    float bonusMaxSpeedConstant() const { return _bonusMaxSpeedConstant; }
    float bonusOverflowDurtationConstant() const { return _bonusOverflowDurtationConstant; }
    float bonusCluthSentivityConstant() const { return _bonusCluthSentivityConstant; }

    // Bonus percents. Without an argument they read the shared scale factors and give 0
    // when that asset is missing (the loader has already reported it).
    float getBonusForce() const;
    float getBonusMaxSpeed() const;
    float getBonusOverflowDuration() const;
    float getBonusCluthSentivity() const;
    float getBonusForce(const UnifiedConstantSO& constants) const;
    float getBonusMaxSpeed(const UnifiedConstantSO& constants) const;
    float getBonusOverflowDuration(const UnifiedConstantSO& constants) const;
    float getBonusCluthSentivity(const UnifiedConstantSO& constants) const;

    // Whether the property applies to an engine of that kind. An engine field left at All
    // only matches properties of kind All.
    bool canUsing(const EngineProperties& engineProperties) const;

    // Rich-text heading of the property's engine kind; empty for All.
    std::string getUsingForLabel() const;
    // Heading plus one line per positive bonus, as the item panels show it.
    // Without the scale factors asset the bonus lines show 0.
    std::string getItemPropertiesLabel() const;
    std::string getItemPropertiesLabel(const UnifiedConstantSO& constants) const;

    template <class V>
    void Fields(V& v) {
        v("_propertiesUsingFor", _propertiesUsingFor);
        v("_bonusForceConstant", _bonusForceConstant);
        v("_bonusMaxSpeedConstant", _bonusMaxSpeedConstant);
        v("_bonusOverflowDurtationConstant", _bonusOverflowDurtationConstant);
        v("_bonusCluthSentivityConstant", _bonusCluthSentivityConstant);
    }

private:
    PropertiesUsingFor _propertiesUsingFor = PropertiesUsingFor::All;
    float _bonusForceConstant = 0.f;
    float _bonusMaxSpeedConstant = 0.f;
    float _bonusOverflowDurtationConstant = 0.f;
    float _bonusCluthSentivityConstant = 0.f;
};

}  // namespace rl

/*
 * Fills one ability's panel by working out the bike's racing figure twice, at the present levels
 * and with one level added to this panel's ability. Both figures come from the same catalogue bike
 * and the same equipped parts, so their difference is what one more point would bring. The
 * catalogue also gives the top level, which scales the gauge and decides whether the next value
 * and the upgrade button are shown. Nothing is saved here; the upgrade action is supplied from
 * outside.
 */
#include "garage/AbilityPannel.h"

#include "economy/AbilityVarible.h"
#include "economy/ChosenBikeInformation.h"
#include "economy/XeEquipmentItems.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "garage/AbilityIcon.h"
#include "garage/AbilitySpritesSO.h"
#include "garage/GarageRecords.h"
#include "physics/EngineOption.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

// Picks the one engine figure that belongs to an ability, so the present and next values are read
// in the same way.
float EngineValue(const EngineOption& engine, AbilityType type) {
    switch (type) {
        case AbilityType::EngineForce: return engine.MaxEngineForce();
        case AbilityType::MaxSpeed: return engine.MaxSpeed();
        case AbilityType::OverflowDuration: return engine.OverflowDuration();
        case AbilityType::DashForce: return engine.CluthSetivity();
    }
    return 0.f;
}

// The figure the bike races with at these levels: the ability's curve plus the parts' share.
float RaceValue(const XeInformationSO& bike, const AbilityVarible& levels, const XeEquipmentItems& parts, AbilityType type) {
    return EngineValue(bike.getRaceEngineOption(levels, parts), type);
}

}  // namespace

void AbilityPannel::SetUI(int xeIndex, const AbilityVarible& abilityVarible) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto bike = catalogue ? catalogue->getXeInformationSO(xeIndex) : nullptr;
    if (!bike) return;
    const EngVaribleOnAbiliity& settings = bike->varibleOnAbility();
    const float m = settings.maxAbilityLevel(abilityType);
    const int level = abilityVarible.getAbilityLevel(abilityType);
    const ChosenBikeInformation* record = GarageBikeRecord(xeIndex);
    // A bike without a record or equipment is shown with default-constructed parts.
    const XeEquipmentItems parts = record && record->getXeEquipmentItem() ? *record->getXeEquipmentItem() : XeEquipmentItems();
    // The extra level goes on a copy, so previewing it leaves the caller's levels unchanged.
    AbilityVarible next(abilityVarible);
    next.AddAbilityLevel(abilityType);
    const float v = RaceValue(*bike, abilityVarible, parts, abilityType);
    const float w = RaceValue(*bike, next, parts, abilityType);

    if (abilityIcon) {
        auto sprites = AbilitySpritesSO::GetLocalFile();
        // The gauge takes a fraction: level 3 of 12 gives 300 / 12 = 25, then 0.25. A top level of
        // zero gives an empty gauge instead of a division by zero.
        abilityIcon->SetUI(m > 0.f ? (float(level) * 100.f / m) / 100.f : 0.f,
                           sprites ? sprites->getSpriteOnLevel(abilityType, float(level)) : std::string());
    }
    const bool atTop = float(level) >= m;
    if (nextLevelField) nextLevelField->SetActive(!atTop);
    if (UpgradeButton) UpgradeButton->gameObject().SetActive(!atTop);
    if (!atTop && nextLevelValueLabel) nextLevelValueLabel->text = FormatF1(w);
    if (abilityLevelLabel) abilityLevelLabel->text = "Level: <i>" + std::to_string(level) + "/" + FormatF0(m) + "</i>";
    if (currentLevelValueLabel) currentLevelValueLabel->text = FormatF1(v);
}

void AbilityPannel::SetButtonEvent(std::function<void()> AddEvent) {
    upgradeAction_.Bind(UpgradeButton, std::move(AddEvent));
}

RL_REGISTER_COMPONENT(AbilityPannel)

}  // namespace rl

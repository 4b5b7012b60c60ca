/*
 * Turns a bike's price constants into whole coins and builds the engine it runs with. Engine
 * methods work on a copy of the standard engine: ability levels replace four numbers first, then
 * item bonuses are added as percentages of the result, so that order matters. Methods come in
 * pairs: one loads the shared assets and deals with a missing one, then passes them to the other,
 * which does the arithmetic.
 */
#include "economy/XeInformationSO.h"

#include <utility>

#include "economy/AbilityVarible.h"
#include "economy/ChosenBikeInformation.h"
#include "economy/ItemInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/ShopLibrarySO.h"
#include "economy/UnifiedConstantSO.h"
#include "economy/XeEquipmentItems.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Random.h"
#include "platform/json/FieldIO.h"

namespace rl {

// The two mission lists are not parameters and stay null for a bike made this way.
XeInformationSO::XeInformationSO(std::string xeName, float xePrice, float priceOnPerAP, Curve apPriceScale,
                                 std::vector<SkinItem> skins, std::shared_ptr<StandardEngineSO> standardEngine,
                                 EngVaribleOnAbiliity varibleOnAbility, ExhoustSoundOnAbility exhoustSound)
    : xeName(std::move(xeName)),
      xePrice(xePrice),
      PriceOnPerAP_constant(priceOnPerAP),
      AP_PriceScale_OnApLevel(std::move(apPriceScale)),
      skinItemLists(std::move(skins)),
      standardEngineOption(std::move(standardEngine)),
      exhoustSoundOnAbility(std::move(exhoustSound)),
      _varibleOnAbility(std::move(varibleOnAbility)) {}

// The empty test must come first, because clamping against a count of 0 still gives index 0. With
// three skins, index 7 reads skin 2 and -1 reads skin 0. The pointer goes into the vector, so it
// dangles once the list reallocates.
SkinItem* XeInformationSO::getSkinItem(int index) {
    if (skinItemLists.empty()) return nullptr;
    return &skinItemLists[size_t(ClampToLastIndex(index, skinLength()))];
}

// The other form changes nothing, so casting const away only shares the lookup.
const SkinItem* XeInformationSO::getSkinItem(int index) const {
    return const_cast<XeInformationSO*>(this)->getSkinItem(index);
}

int XeInformationSO::getRandomSkin() const { return Random::Range(0, skinLength()); }

// The fallback is static because a reference is returned; a local record would be gone by the time
// the caller read it.
const EngineOption& XeInformationSO::StandardEngineOption() const {
    static const EngineOption none;
    return standardEngineOption ? standardEngineOption->engineOption() : none;
}

std::optional<int32_t> XeInformationSO::getXePrice() const {
    auto constants = UnifiedConstantSO::GetLocalFile();
    if (!constants) return std::nullopt;
    return getXePrice(*constants);
}

// The fraction is dropped, not rounded: a constant of 2.559 with a factor of 100 costs 255.
int32_t XeInformationSO::getXePrice(const UnifiedConstantSO& constants) const {
    return constants.getRealXePrice(xePrice);
}

// The record comes from xeIndex but the price constants come from this object, so the caller must
// pass this bike's own index.
std::optional<int32_t> XeInformationSO::getNextAbilityPointPrice(int xeIndex) const {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // Out of range is an error here rather than clamped as for skins, since another bike's record
    // would give a wrong price.
    if (!saves || xeIndex < 0 || xeIndex >= int(saves->chosenBikeInformations().size())) {
        Log::Error("no saved record of bike " + std::to_string(xeIndex) + " to price its next ability point");
        return std::nullopt;
    }
    return getNextAbilityPointPrice(saves->chosenBikeInformations()[size_t(xeIndex)]);
}

std::optional<int32_t> XeInformationSO::getNextAbilityPointPrice(const ChosenBikeInformation& bike) const {
    auto constants = UnifiedConstantSO::GetLocalFile();
    if (!constants) return std::nullopt;
    return getNextAbilityPointPrice(bike, *constants);
}

// With 4 points bought the curve is read at 5. If it gives 1.5 there and the base constant is 2,
// the constant is 3, and a factor of 100 makes that 300 coins.
int32_t XeInformationSO::getNextAbilityPointPrice(const ChosenBikeInformation& bike,
                                                  const UnifiedConstantSO& constants) const {
    // The level is the total after this purchase, so spending or resetting points never
    // changes the price; only buying does.
    const float nextLevel = float(bike.getTotalAP() + 1);
    const float priceScale = AP_PriceScale_OnApLevel.Evaluate(nextLevel);
    Log::Info("Next level: " + FormatFloat(nextLevel) + "\n PriceScale: " + FormatFloat(priceScale));
    const float constant = PriceOnPerAP_constant * priceScale;
    // Uses the same factor as the bike's own price, so changing it rescales both.
    return constants.getRealXePrice(constant);
}

EngineOption XeInformationSO::getAdjustEngineOption(const AbilityVarible& abilities) const {
    EngineOption tuned(StandardEngineOption());
    // Each level replaces the standard number instead of adding to it, so even level 0 takes its
    // value from the ability settings.
    tuned.SetForce(_varibleOnAbility.getMaxForce(float(abilities.forceLevel())));
    tuned.SetMaxSpeed(_varibleOnAbility.getMaxSpeed(float(abilities.maxspeedLevel())));
    tuned.SetOverflowDuration(_varibleOnAbility.getOverflowDuration(float(abilities.overflowDurationLevel())));
    tuned.SetCluthSentivity(_varibleOnAbility.getDashForce(float(abilities.cluthSentivityLevel())));
    return tuned;
}

std::optional<EngineOption> XeInformationSO::getEngineOptionOnItemEquipment(const XeEquipmentItems& equipment) const {
    auto library = ShopLibrarySO::GetLocalFile();
    auto constants = UnifiedConstantSO::GetLocalFile();
    if (!library || !constants) return std::nullopt;
    return getEngineOptionOnItemEquipment(equipment, *library, *constants);
}

EngineOption XeInformationSO::getEngineOptionOnItemEquipment(const XeEquipmentItems& equipment,
                                                             const ShopLibrarySO& library,
                                                             const UnifiedConstantSO& constants) const {
    // Starts from the untuned engine, so ability levels play no part in this result.
    EngineOption tuned(StandardEngineOption());
    AddItemBonuses(tuned, equipment, library, constants);
    return tuned;
}

EngineOption XeInformationSO::getRaceEngineOption(const AbilityVarible& abilities, const XeEquipmentItems& equipment) const {
    auto library = ShopLibrarySO::GetLocalFile();
    auto constants = UnifiedConstantSO::GetLocalFile();
    // Unlike the equipment-only form, a missing asset still yields an engine, so callers have no
    // empty case to handle.
    if (!library || !constants) {
        Log::Error("'" + xeName + "' races without its parts: the item library or the scale factors are missing");
        return getAdjustEngineOption(abilities);
    }
    return getRaceEngineOption(abilities, equipment, *library, *constants);
}

EngineOption XeInformationSO::getRaceEngineOption(const AbilityVarible& abilities, const XeEquipmentItems& equipment,
                                                  const ShopLibrarySO& library, const UnifiedConstantSO& constants) const {
    // Abilities go first because the bonuses are measured on the engine passed in. If they raise a
    // force of 100 to 150, a 10 percent item adds 15, not 10.
    EngineOption tuned = getAdjustEngineOption(abilities);
    AddItemBonuses(tuned, equipment, library, constants);
    return tuned;
}

void XeInformationSO::AddItemBonuses(EngineOption& engine, const XeEquipmentItems& equipment, const ShopLibrarySO& library,
                                     const UnifiedConstantSO& constants) {
    // RemoveSame empties slots, so it runs on a copy and the bike's record keeps its repeats.
    // Slots 3, 3, 0, 5, 3 become 3, 0, 0, 5, 0.
    XeEquipmentItems slots(equipment);
    slots.RemoveSame();
    // Read once before the loop, since the engine's numbers grow as bonuses go in. On a force of
    // 200, two 10 percent items give 240; rereading it would give 242.
    const float force = engine.MaxEngineForce();
    const float speed = engine.MaxSpeed();
    const float overflow = engine.OverflowDuration();
    const float cluth = engine.CluthSetivity();
    for (int slot = 0; slot < slots.length(); ++slot) {
        const int32_t pointer = slots.getPointerAtSlot(slot);
        if (pointer == 0) continue;
        const auto item = library.getItemInf(pointer);
        for (const ItemProperties& property : item->itemProperties()) {
            // Skips just this property; the item's other properties can still count.
            if (!property.canUsing(engine.engineProperties())) continue;
            // Percentages of the numbers the items started from, so several items add up and
            // never compound.
            engine.AddForce(property.getBonusForce(constants) * force / 100.f);
            engine.AddMaxSpeed(property.getBonusMaxSpeed(constants) * speed / 100.f);
            engine.AddOverflowDuration(property.getBonusOverflowDuration(constants) * overflow / 100.f);
            engine.AddCluthSentivity(property.getBonusCluthSentivity(constants) * cluth / 100.f);
        }
    }
}

RL_REGISTER_RESOURCE(XeInformationSO)

}  // namespace rl

#pragma once
// One bike of the catalogue ("Xe Library/Bikes/<name>"): its name, price constants, skins,
// standard engine and the settings that turn ability levels into engine values. Prices are
// unit-free constants made into coins by the economy's scale factors.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/EngVaribleOnAbiliity.h"
#include "economy/ExhoustSoundOnAbility.h"
#include "economy/MissionListSO.h"
#include "economy/SkinItem.h"
#include "physics/EngineOption.h"
#include "physics/StandardEngineSO.h"
#include "platform/core/Curve.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class AbilityVarible;
class ChosenBikeInformation;
class ShopLibrarySO;
class UnifiedConstantSO;
class XeEquipmentItems;

class XeInformationSO : public ScriptableObject {
    RL_RESOURCE(XeInformationSO)

public:
    XeInformationSO() = default;
    // For bikes made in code (tests, tools); the game loads its bikes from content.
    XeInformationSO(std::string xeName, float xePrice, float priceOnPerAP, Curve apPriceScale,
                    std::vector<SkinItem> skins, std::shared_ptr<StandardEngineSO> standardEngine,
                    EngVaribleOnAbiliity varibleOnAbility, ExhoustSoundOnAbility exhoustSound);

    std::string xeName;
    float xePrice = 0.f;                   // price constant of the bike
    float PriceOnPerAP_constant = 0.f;     // base price constant of one ability point
    Curve AP_PriceScale_OnApLevel;         // over the bike's total ability points after the purchase
    std::shared_ptr<MissionListSO> BattleRaceMissionListSO;  // missions offered with this bike
    std::shared_ptr<MissionListSO> WheelieMissionListSO;
    std::vector<SkinItem> skinItemLists;   // index 0 is what a new bike wears
    std::shared_ptr<StandardEngineSO> standardEngineOption;  // the untuned engine, an asset of its own
    ExhoustSoundOnAbility exhoustSoundOnAbility;

    std::vector<SkinItem>& SkinItemList() { return skinItemLists; }
    const std::vector<SkinItem>& SkinItemList() const { return skinItemLists; }
    int skinLength() const { return int(skinItemLists.size()); }
    // The skin at index, clamped to the last; none only for a bike without skins.
    SkinItem* getSkinItem(int index);
    const SkinItem* getSkinItem(int index) const;
    // Any skin of the bike, the last one included; 0 for a bike with one skin or none.
    int getRandomSkin() const;

    // The untuned engine; an empty record (whose Problems() say why) when its asset is missing.
    const EngineOption& StandardEngineOption() const;
    const EngVaribleOnAbiliity& varibleOnAbility() const { return _varibleOnAbility; }

    // Whole coins. The forms without the scale factors load them and give none when that
    // asset is missing (the loader has already reported it).
    std::optional<int32_t> getXePrice() const;
    int32_t getXePrice(const UnifiedConstantSO& constants) const;
    // Price of the next ability point of the player's record of this bike.
    // The price for the player's own record of the bike at xeIndex, from the save system.
    std::optional<int32_t> getNextAbilityPointPrice(int xeIndex) const;
    std::optional<int32_t> getNextAbilityPointPrice(const ChosenBikeInformation& bike) const;
    int32_t getNextAbilityPointPrice(const ChosenBikeInformation& bike, const UnifiedConstantSO& constants) const;

    // The engine raced with: the standard engine with its four tunable numbers read from the
    // level curves. The copy shares the standard engine's curves and gear table.
    EngineOption getAdjustEngineOption(const AbilityVarible& abilities) const;
    // The standard engine plus the equipped items' bonuses, each a percentage of the standard
    // numbers (so they add up, never compound). An item in two slots counts once. None when
    // the item library or the scale factors are missing.
    std::optional<EngineOption> getEngineOptionOnItemEquipment(const XeEquipmentItems& equipment) const;
    EngineOption getEngineOptionOnItemEquipment(const XeEquipmentItems& equipment, const ShopLibrarySO& library,
                                                const UnifiedConstantSO& constants) const;
    // The engine raced with and shown in the garage: the ability-tuned engine plus the equipped
    // items' bonuses, each a percentage of the ability-tuned numbers (summed, never compounded;
    // an item in two slots counts once). The ability-tuned engine alone, with a log line, when
    // the item library or the scale factors are missing.
    EngineOption getRaceEngineOption(const AbilityVarible& abilities, const XeEquipmentItems& equipment) const;
    EngineOption getRaceEngineOption(const AbilityVarible& abilities, const XeEquipmentItems& equipment,
                                     const ShopLibrarySO& library, const UnifiedConstantSO& constants) const;

    template <class V>
    void Fields(V& v) {
        v("xeName", xeName);
        v("xePrice", xePrice);
        v("PriceOnPerAP_constant", PriceOnPerAP_constant);
        v("AP_PriceScale_OnApLevel", AP_PriceScale_OnApLevel);
        v("BattleRaceMissionListSO", BattleRaceMissionListSO);
        v("WheelieMissionListSO", WheelieMissionListSO);
        v("skinItemLists", skinItemLists);
        v("standardEngineOption", standardEngineOption);
        v("_varibleOnAbility", _varibleOnAbility);
        v("exhoustSoundOnAbility", exhoustSoundOnAbility);
    }

private:
    // Adds the items' bonuses to `engine`, as percentages of its numbers before the first item.
    static void AddItemBonuses(EngineOption& engine, const XeEquipmentItems& equipment, const ShopLibrarySO& library,
                               const UnifiedConstantSO& constants);

    EngVaribleOnAbiliity _varibleOnAbility;
};

}  // namespace rl

#pragma once
// The player's record of one catalogue bike: bought or not, the worn skin, the five item
// slots, the four ability levels and the ability points not yet spent. The records apply no
// limits of their own; the ability screen keeps levels within 1..max and the pool at 0 or above.
//
// The slot and levels records are shared objects: race set-up and snapshots read the very
// records the garage changes. A copy of this record therefore shares them too; keep one
// record per bike (the persistence component owns them).
#include <cstdint>
#include <memory>

#include "economy/AbilityType.h"
#include "economy/AbilityVarible.h"
#include "economy/XeEquipmentItems.h"

namespace rl {

class ChosenBikeInformation {
public:
    // Unspent points are stored multiplied by this (distinct from the four ability factors).
    static constexpr int32_t kNotUsedAPFactor = 13;
    // Every bike starts with level 1 in each of the four abilities.
    static constexpr int32_t kStartingLevelTotal = 4;

    // A new record: not bought, skin 0, empty slots, levels 1/1/1/1, no unspent points. The
    // bike index only names the record's file; it is not kept.
    explicit ChosenBikeInformation(int32_t xeIndex);

    // A record as read from a save file; `storedNotUsedAP` is the stored (multiplied) value.
    static ChosenBikeInformation FromStored(bool isPurchased, int32_t skinIndex, XeEquipmentItems xeEquipmentItems,
                                            AbilityVarible abilityVarible, int32_t storedNotUsedAP);

    bool isPurchased() const { return _isPurchased; }
    int32_t skinIndex() const { return _skinIndex; }
    // A bought bike stays bought.
    void setPurchase() { _isPurchased = true; }
    bool isSkinSelected(int32_t skinIndex) const { return skinIndex == _skinIndex; }
    void setSkinIndex(int32_t skinIndex) { _skinIndex = skinIndex; }

    // Puts the item with that pointer index in the slot; 0 empties it.
    void SetItemEquipment(int slot, int32_t pointerIndex);
    const std::shared_ptr<XeEquipmentItems>& getXeEquipmentItem() { return _xeEquipmentItems; }
    std::shared_ptr<const XeEquipmentItems> getXeEquipmentItem() const { return _xeEquipmentItems; }
    const std::shared_ptr<AbilityVarible>& getAbilityVarible() { return _abilityVarible; }
    std::shared_ptr<const AbilityVarible> getAbilityVarible() const { return _abilityVarible; }

    // Spends one unspent point on the ability / takes one back into the pool. A value outside
    // the four abilities changes nothing, so the total never moves.
    void AddAbilityLevel(AbilityType type);
    void RecoverAbilityLevel(AbilityType type);

    void Set_NotUsed_AP(int32_t value);
    int32_t Get_NotUsed_AP() const { return notUsed_AP / kNotUsedAPFactor; }
    void AddOne_NotUsedAP();  // a bought point
    void RecoverOne_NotUsedAP();
    // The four levels plus the unspent points; only buying a point changes it.
    int32_t getTotalAP() const;
    // Every point above the four starting levels goes back to the pool, at no cost. The levels
    // record is replaced by a new one: whoever still holds the old one keeps the old levels,
    // which is intended (the records are read afresh through getAbilityVarible).
    void ResetAP();

    // The stored (multiplied) unspent points, for the save file.
    int32_t StoredNotUsedAP() const { return notUsed_AP; }
    void SetStoredNotUsedAP(int32_t stored) { notUsed_AP = stored; }

private:
    ChosenBikeInformation(bool isPurchased, int32_t skinIndex, std::shared_ptr<XeEquipmentItems> xeEquipmentItems,
                          std::shared_ptr<AbilityVarible> abilityVarible, int32_t storedNotUsedAP);

    bool _isPurchased;
    int32_t _skinIndex;
    std::shared_ptr<XeEquipmentItems> _xeEquipmentItems;  // never null
    std::shared_ptr<AbilityVarible> _abilityVarible;      // never null
    int32_t notUsed_AP;
};

}  // namespace rl

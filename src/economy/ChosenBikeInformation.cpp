/*
 * Moves ability points between a bike's four levels and its unspent pool, and forwards slot
 * changes to the shared equipment record. Spending and taking back change one level and the pool
 * by opposite amounts, which keeps getTotalAP constant. The pool is stored multiplied by its own
 * factor, so code here changes it through the helpers and not by plain counts.
 */
#include "economy/ChosenBikeInformation.h"

#include <utility>

namespace rl {
namespace {

int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// AbilityVarible silently ignores an unknown type, so without this test the pool would move while
// no level did, and the total would drift.
bool IsAbility(AbilityType type) {
    switch (type) {
        case AbilityType::EngineForce:
        case AbilityType::MaxSpeed:
        case AbilityType::OverflowDuration:
        case AbilityType::DashForce: return true;
    }
    return false;
}

}  // namespace

ChosenBikeInformation::ChosenBikeInformation(int32_t /*xeIndex*/)
    : ChosenBikeInformation(false, 0, std::make_shared<XeEquipmentItems>(), std::make_shared<AbilityVarible>(), 0) {}

// Both pointers must be non-null, since the methods dereference them without a check.
ChosenBikeInformation::ChosenBikeInformation(bool isPurchased, int32_t skinIndex,
                                             std::shared_ptr<XeEquipmentItems> xeEquipmentItems,
                                             std::shared_ptr<AbilityVarible> abilityVarible, int32_t storedNotUsedAP)
    : _isPurchased(isPurchased),
      _skinIndex(skinIndex),
      _xeEquipmentItems(std::move(xeEquipmentItems)),
      _abilityVarible(std::move(abilityVarible)),
      notUsed_AP(storedNotUsedAP) {}

ChosenBikeInformation ChosenBikeInformation::FromStored(bool isPurchased, int32_t skinIndex,
                                                        XeEquipmentItems xeEquipmentItems,
                                                        AbilityVarible abilityVarible, int32_t storedNotUsedAP) {
    // Fresh shared objects are made from the values, so the new record shares its slots and levels
    // with no other record.
    return ChosenBikeInformation(isPurchased, skinIndex, std::make_shared<XeEquipmentItems>(std::move(xeEquipmentItems)),
                                 std::make_shared<AbilityVarible>(abilityVarible), storedNotUsedAP);
}

void ChosenBikeInformation::SetItemEquipment(int slot, int32_t pointerIndex) {
    _xeEquipmentItems->setPointerAtSlot(pointerIndex, slot);
}

void ChosenBikeInformation::AddAbilityLevel(AbilityType type) {
    if (!IsAbility(type)) return;
    _abilityVarible->AddAbilityLevel(type);
    // The pool is not checked first: spending at 0 stores -13, which reads as -1 point. The caller
    // must make sure a point is left.
    RecoverOne_NotUsedAP();
}

void ChosenBikeInformation::RecoverAbilityLevel(AbilityType type) {
    if (!IsAbility(type)) return;
    _abilityVarible->RecoverAbilityLevel(type);
    AddOne_NotUsedAP();
}

void ChosenBikeInformation::Set_NotUsed_AP(int32_t value) {
    // Takes a plain count, unlike SetStoredNotUsedAP: 5 points are stored as 65.
    notUsed_AP = static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(kNotUsedAPFactor));
}

void ChosenBikeInformation::AddOne_NotUsedAP() { notUsed_AP = WrappingAdd(notUsed_AP, kNotUsedAPFactor); }

void ChosenBikeInformation::RecoverOne_NotUsedAP() { notUsed_AP = WrappingAdd(notUsed_AP, -kNotUsedAPFactor); }

int32_t ChosenBikeInformation::getTotalAP() const {
    const AbilityVarible& levels = *_abilityVarible;
    // Widened so levels from a damaged save cannot overflow; a real total is tiny.
    const int64_t total = int64_t(levels.forceLevel()) + levels.maxspeedLevel() + levels.overflowDurationLevel() +
                          levels.cluthSentivityLevel() + Get_NotUsed_AP();
    return static_cast<int32_t>(total);
}

void ChosenBikeInformation::ResetAP() {
    // The total must be read before the levels are replaced. With levels 3/2/1/1 and 2 unspent
    // points it is 9, so the pool becomes 5, the levels 1/1/1/1, and the total is 9 again.
    const int32_t total = getTotalAP();
    Set_NotUsed_AP(WrappingAdd(total, -kStartingLevelTotal));
    _abilityVarible = std::make_shared<AbilityVarible>();
}

}  // namespace rl

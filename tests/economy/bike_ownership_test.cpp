// A bike's ownership record: the new record, buying, spending, taking back and resetting
// ability points, the shared slot and levels records, and levels read from stored values.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "economy/AbilityType.h"
#include "economy/AbilityVarible.h"
#include "economy/ChosenBikeInformation.h"
#include "economy/XeEquipmentItems.h"

namespace rl {
namespace {

// In the same order as the arrays of Levels() and StoredSteps(), which lets the tests use one
// index for an ability and its level. Reordering this list alone breaks them.
constexpr AbilityType kAbilities[] = {AbilityType::EngineForce, AbilityType::MaxSpeed, AbilityType::OverflowDuration,
                                      AbilityType::DashForce};
// Values that match none of the four abilities, one past them and one negative.
constexpr AbilityType kNotAbilities[] = {static_cast<AbilityType>(4), static_cast<AbilityType>(-1)};

// Puts the four levels in one array, so a single comparison also catches a change to an ability
// that should have stayed put. The level of DashForce is the one read through cluthSentivityLevel.
std::array<int32_t, 4> Levels(const AbilityVarible& a) {
    return {a.forceLevel(), a.maxspeedLevel(), a.overflowDurationLevel(), a.cluthSentivityLevel()};
}

TEST(BikeOwnership, NewRecord) {
    const ChosenBikeInformation bike(3);
    EXPECT_FALSE(bike.isPurchased());
    EXPECT_EQ(bike.skinIndex(), 0);
    EXPECT_TRUE(bike.isSkinSelected(0));
    EXPECT_FALSE(bike.isSkinSelected(1));
    EXPECT_EQ(bike.getXeEquipmentItem()->pointerIndexList(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Levels(*bike.getAbilityVarible()), (std::array<int32_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(bike.Get_NotUsed_AP(), 0);
    // The total counts levels as well as unspent points: four abilities at level 1 and nothing
    // unspent make 4.
    EXPECT_EQ(bike.getTotalAP(), 4);
}

TEST(BikeOwnership, PurchaseAndSkin) {
    ChosenBikeInformation bike(0);
    bike.setPurchase();
    // A second purchase must leave the bike bought; a toggle would fail here.
    bike.setPurchase();
    EXPECT_TRUE(bike.isPurchased());
    bike.setSkinIndex(2);
    EXPECT_EQ(bike.skinIndex(), 2);
    EXPECT_TRUE(bike.isSkinSelected(2));
    EXPECT_FALSE(bike.isSkinSelected(0));
}

TEST(BikeOwnership, BuySpendAndResetKeepTheTotal) {
    ChosenBikeInformation bike(0);
    // Three points on top of the four starting levels give 7. Spending two on EngineForce moves
    // them from unspent to level: 3 + 1 + 1 + 1 levels and 1 unspent are still 7.
    for (int i = 0; i < 3; ++i) bike.AddOne_NotUsedAP();
    EXPECT_EQ(bike.getTotalAP(), 7);
    bike.AddAbilityLevel(AbilityType::EngineForce);
    bike.AddAbilityLevel(AbilityType::EngineForce);
    EXPECT_EQ(Levels(*bike.getAbilityVarible()), (std::array<int32_t, 4>{3, 1, 1, 1}));
    EXPECT_EQ(bike.Get_NotUsed_AP(), 1);
    EXPECT_EQ(bike.getTotalAP(), 7);

    // The two points above level 1 come back and join the one left over, so 3 are unspent.
    bike.ResetAP();
    EXPECT_EQ(Levels(*bike.getAbilityVarible()), (std::array<int32_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(bike.Get_NotUsed_AP(), 3);
    EXPECT_EQ(bike.getTotalAP(), 7);

    bike.ResetAP();  // nothing spent: nothing moves
    EXPECT_EQ(bike.Get_NotUsed_AP(), 3);
    EXPECT_EQ(bike.getTotalAP(), 7);
}

// Level 2 is one step above the starting level, so taking back has to end exactly at 1 and return
// the point. A new bike for each ability keeps the cases apart, and the total stays at 4 + 1 = 5
// throughout.
TEST(BikeOwnership, TakingBackAtLevelTwo) {
    for (const AbilityType type : kAbilities) {
        ChosenBikeInformation bike(0);
        bike.AddOne_NotUsedAP();
        bike.AddAbilityLevel(type);
        ASSERT_EQ(bike.getAbilityVarible()->getAbilityLevel(type), 2);
        ASSERT_EQ(bike.Get_NotUsed_AP(), 0);
        bike.RecoverAbilityLevel(type);
        EXPECT_EQ(bike.getAbilityVarible()->getAbilityLevel(type), 1) << int(type);
        EXPECT_EQ(bike.Get_NotUsed_AP(), 1) << int(type);
        EXPECT_EQ(bike.getTotalAP(), 5) << int(type);
    }
}

TEST(BikeOwnership, SpendingRaisesOnlyItsOwnAbility) {
    for (std::size_t i = 0; i < 4; ++i) {
        ChosenBikeInformation bike(0);
        bike.Set_NotUsed_AP(1);
        bike.AddAbilityLevel(kAbilities[i]);
        std::array<int32_t, 4> expected{1, 1, 1, 1};
        // Index i stands for the same ability here and in kAbilities, so a level credited to a
        // neighbour shows up as two wrong entries.
        expected[i] = 2;
        EXPECT_EQ(Levels(*bike.getAbilityVarible()), expected) << i;
    }
}

TEST(BikeOwnership, UnknownAbilityChangesNothing) {
    for (const AbilityType type : kNotAbilities) {
        ChosenBikeInformation bike(0);
        bike.Set_NotUsed_AP(2);
        bike.AddAbilityLevel(type);
        bike.RecoverAbilityLevel(type);
        // The second add matters: a wrong add and a wrong take-back would cancel each other out,
        // but a third call leaves a difference in the levels or in the 2 unspent points.
        bike.AddAbilityLevel(type);
        EXPECT_EQ(Levels(*bike.getAbilityVarible()), (std::array<int32_t, 4>{1, 1, 1, 1}));
        EXPECT_EQ(bike.Get_NotUsed_AP(), 2);

        AbilityVarible levels;
        levels.AddAbilityLevel(type);
        levels.RecoverAbilityLevel(type);
        EXPECT_EQ(levels, AbilityVarible());
        // An unknown ability reads as level 0, which no ability of a new record has.
        EXPECT_EQ(levels.getAbilityLevel(type), 0);
    }
}

TEST(BikeOwnership, RecordsAreSharedNotCopied) {
    ChosenBikeInformation bike(0);
    // Both records are fetched before the changes, so the new values can only be seen through them
    // if the bike hands out its own records and not copies.
    const auto slots = bike.getXeEquipmentItem();
    const auto levels = bike.getAbilityVarible();
    bike.SetItemEquipment(2, 9);
    bike.AddOne_NotUsedAP();
    bike.AddAbilityLevel(AbilityType::MaxSpeed);
    EXPECT_EQ(slots->getPointerAtSlot(2), 9);
    EXPECT_EQ(levels->maxspeedLevel(), 2);

    bike.SetItemEquipment(2, 0);
    EXPECT_EQ(slots->getPointerAtSlot(2), 0);

    // A reset hands out a new levels record; the old one keeps what it had.
    bike.ResetAP();
    // Compares the pointers, not the contents. Code that holds on to a levels record across a
    // reset goes on seeing the old levels and has to fetch it again.
    EXPECT_NE(bike.getAbilityVarible(), levels);
    EXPECT_EQ(levels->maxspeedLevel(), 2);
    EXPECT_EQ(bike.getAbilityVarible()->maxspeedLevel(), 1);
}

TEST(BikeOwnership, FactorsAreDistinctPositive) {
    // A set drops duplicates, so five entries mean five different factors, and its first entry is
    // the smallest, so checking that one covers the rest. Levels are read by dividing by these
    // factors, which rules out zero.
    const std::set<int32_t> factors{AbilityVarible::kForceFactor, AbilityVarible::kMaxspeedFactor,
                                    AbilityVarible::kOverflowDurationFactor, AbilityVarible::kCluthSentivityFactor,
                                    ChosenBikeInformation::kNotUsedAPFactor};
    EXPECT_EQ(factors.size(), 5u);
    EXPECT_GT(*factors.begin(), 0);
}

TEST(BikeOwnership, StoredValuesInSaveOrder) {
    AbilityVarible levels;
    // Four different levels, so that two swapped positions in the stored array would be noticed.
    levels.SetForceLevel(2);
    levels.SetMaxspeedLevel(3);
    levels.SetOverflowdurationLevel(4);
    levels.SetCluthsentivityLevel(5);
    EXPECT_EQ(levels.StoredSteps(),
              (std::array<int32_t, 4>{2 * AbilityVarible::kForceFactor, 3 * AbilityVarible::kMaxspeedFactor,
                                      4 * AbilityVarible::kOverflowDurationFactor,
                                      5 * AbilityVarible::kCluthSentivityFactor}));
    EXPECT_EQ(AbilityVarible::FromStoredSteps(levels.StoredSteps()), levels);
    // A new record stores one whole factor per ability rather than 0, because its levels start at
    // 1.
    EXPECT_EQ(AbilityVarible().StoredSteps(),
              (std::array<int32_t, 4>{AbilityVarible::kForceFactor, AbilityVarible::kMaxspeedFactor,
                                      AbilityVarible::kOverflowDurationFactor, AbilityVarible::kCluthSentivityFactor}));
}

TEST(BikeOwnership, LevelsFromNonMultiplesAreTruncated) {
    const std::array<int32_t, 4> factors{AbilityVarible::kForceFactor, AbilityVarible::kMaxspeedFactor,
                                         AbilityVarible::kOverflowDurationFactor,
                                         AbilityVarible::kCluthSentivityFactor};
    std::array<int32_t, 4> stored{};
    // With a factor of 10, for example, this stores 29, which reads as level 2; adding a level
    // makes it 39, which reads as 3.
    for (std::size_t i = 0; i < 4; ++i) stored[i] = 2 * factors[i] + factors[i] - 1;  // just short of 3
    AbilityVarible levels = AbilityVarible::FromStoredSteps(stored);
    EXPECT_EQ(Levels(levels), (std::array<int32_t, 4>{2, 2, 2, 2}));
    // A level more adds a whole factor: the remainder stays.
    for (const AbilityType type : kAbilities) levels.AddAbilityLevel(type);
    EXPECT_EQ(Levels(levels), (std::array<int32_t, 4>{3, 3, 3, 3}));

    ChosenBikeInformation bike(0);
    // The 5 left over is dropped when read, which holds only while the factor is greater than 5.
    bike.SetStoredNotUsedAP(2 * ChosenBikeInformation::kNotUsedAPFactor + 5);
    EXPECT_EQ(bike.Get_NotUsed_AP(), 2);
    bike.Set_NotUsed_AP(4);
    // Setting the count, unlike adding an ability level, replaces the stored value whole, so the
    // remainder of 5 is gone.
    EXPECT_EQ(bike.StoredNotUsedAP(), 4 * ChosenBikeInformation::kNotUsedAPFactor);
}

TEST(BikeOwnership, RecordFromStoredValues) {
    AbilityVarible levels;
    levels.SetForceLevel(3);
    const XeEquipmentItems slots = XeEquipmentItems::FromPointerIndexList({4, 0, 2, 0, 0});
    // The unspent points go in as the stored value, already multiplied by their factor, while the
    // levels go in as a finished record.
    const ChosenBikeInformation bike = ChosenBikeInformation::FromStored(
        true, 2, slots, levels, 5 * ChosenBikeInformation::kNotUsedAPFactor);
    EXPECT_TRUE(bike.isPurchased());
    EXPECT_EQ(bike.skinIndex(), 2);
    // Dereferenced to compare contents; the test does not ask whether the bike keeps these very
    // objects.
    EXPECT_EQ(*bike.getXeEquipmentItem(), slots);
    EXPECT_EQ(*bike.getAbilityVarible(), levels);
    EXPECT_EQ(bike.Get_NotUsed_AP(), 5);
    EXPECT_EQ(bike.getTotalAP(), 3 + 1 + 1 + 1 + 5);
}

}  // namespace
}  // namespace rl

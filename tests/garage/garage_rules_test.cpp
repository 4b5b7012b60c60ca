// The garage's arithmetic and picture lookups on their own: the sell price, the ability
// pictures per level, the tier colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "garage/AbilitySpritesSO.h"
#include "garage/GarageRules.h"
#include "garage/ItemUIsettingSO.h"

namespace rl {
namespace {

// Checks the garage's price sums and level lookups as plain functions and small look-up objects,
// with no scene or save data behind them. The cases sit where rounding, equality and clamping
// show: 40 percent of 999 is 399.6, which must become 399, and 3 gives 1.2, which must become 1.
TEST(GarageRules, SellPriceIsFortyPercentTruncated) {
    const struct {
        int32_t price, sell;
    } cases[] = {{999, 399}, {1000, 400}, {500, 200}, {3, 1}, {2, 0}, {0, 0}, {123457, 49382}, {250000, 100000}};
    for (const auto& c : cases) EXPECT_EQ(ItemSellPrice(c.price), c.sell) << c.price;
}

TEST(GarageRules, EqualCoinsAreEnough) {
    EXPECT_TRUE(CanAfford(500, 500));
    EXPECT_FALSE(CanAfford(499, 500));
    EXPECT_TRUE(CanAfford(0, 0));
}

// Levels count from 1 and are held between the first and last picture, so 0 gives f1 and 9 stays
// on f5. An empty list gives an empty name.
TEST(AbilitySprites, LevelPicksItsPictureAndStopsAtTheLast) {
    AbilitySpritesSO sprites;
    sprites.forceAbilitySprites = {"f1", "f2", "f3", "f4", "f5"};
    sprites.dashforceSprites = {"d1"};
    const struct {
        AbilityType type;
        float level;
        std::string picture;
    } cases[] = {
        {AbilityType::EngineForce, 1.f, "f1"}, {AbilityType::EngineForce, 3.9f, "f3"},  // truncated to a whole level
        {AbilityType::EngineForce, 5.f, "f5"}, {AbilityType::EngineForce, 6.f, "f5"},
        {AbilityType::EngineForce, 9.f, "f5"}, {AbilityType::EngineForce, 0.f, "f1"},
        {AbilityType::DashForce, 4.f, "d1"},   {AbilityType::MaxSpeed, 2.f, ""},  // an empty list
    };
    for (const auto& c : cases) EXPECT_EQ(sprites.getSpriteOnLevel(c.type, c.level), c.picture) << int(c.type) << " " << c.level;
}

// The index here counts from 0: 1 picks the second colour, 7 the last and -1 the first.
TEST(ItemUISetting, TierColourClampsToTheList) {
    ItemUIsettingSO look;
    EXPECT_EQ(look.getLevelColor(2), Vec4(1.f));  // no colours: white
    look.ItemLevelColors = {Vec4(0.f), Vec4(0.5f), Vec4(1.f, 0.f, 0.f, 1.f)};
    EXPECT_EQ(look.getLevelColor(1), Vec4(0.5f));
    EXPECT_EQ(look.getLevelColor(7), Vec4(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(look.getLevelColor(-1), Vec4(0.f));
}

}  // namespace
}  // namespace rl

// The match lookup assets: race distances and the room option lists, as shipped and as read.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "economy/DistanceSO.h"
#include "economy/RoomOptionLists.h"
#include "economy/UnifiedConstantSO.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "support/ContentFixture.h"

namespace rl {
namespace {

// Loads the distance, bet and part limit lists through GetLocalFile and checks them in two
// settings. One fixture reads the game's own content and holds it to value rules; the other writes
// small JSON assets, to show which keys are read and that a missing or wrongly typed asset comes
// back empty. Values reduces the room lists to plain floats, so the same checks serve bets,
// crankshaft and piston limits.
std::vector<float> Values(const std::vector<OnlineRoomVarible>& items) {
    std::vector<float> out;
    for (const auto& item : items) out.push_back(item.propertiesValue);
    return out;
}

// Strictly rising, so a duplicate fails, and with a first value of at least 0 no later one can be
// negative. The emptiness check is fatal because front() on an empty vector is undefined; it
// leaves only this helper, and the calling test goes on.
void ExpectRising(const std::vector<float>& values) {
    ASSERT_FALSE(values.empty());
    EXPECT_GE(values.front(), 0.f);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]) << i;
}

class MatchListsShippedContent : public ::testing::Test {
protected:
    void SetUp() override {
        SetContentFolder({});  // the game's own content folder
        Resources::Clear();
    }
    void TearDown() override { Resources::Clear(); }
    LogCapture log;
};

TEST_F(MatchListsShippedContent, DistancesAreTheQuarterMileFamilyAndOneKilometre) {
    auto distances = DistanceSO::GetLocalFile();
    ASSERT_TRUE(distances);
    ASSERT_EQ(distances->distanceItems.size(), 4u);
    // Metres: an eighth, a quarter and a half of a 1609.344 m mile, rounded to one decimal
    // (1609.344 / 8 = 201.168, so 201.2), then 1000.
    const float expected[] = {201.2f, 402.3f, 804.7f, 1000.f};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(distances->distanceItems[i].distanceValue, expected[i]) << i;
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(MatchListsShippedContent, RoomOptionListsLoadInRisingOrder) {
    auto bets = BetsSO::GetLocalFile();
    auto crankshaft = CrankshaftLimitSO::GetLocalFile();
    auto piston = PistonLimitSO::GetLocalFile();
    ASSERT_TRUE(bets);
    ASSERT_TRUE(crankshaft);
    ASSERT_TRUE(piston);
    EXPECT_EQ(log.errorCount(), 0);
    ExpectRising(Values(bets->BetsItems));
    ExpectRising(Values(crankshaft->crankshaftLimitItems));
    ExpectRising(Values(piston->pistonLimitItems));
    // Part limits are quality tiers, 0 (standard parts only) to 5 (the best).
    EXPECT_EQ(Values(crankshaft->crankshaftLimitItems), (std::vector<float>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Values(piston->pistonLimitItems), (std::vector<float>{0, 1, 2, 3, 4, 5}));
}

TEST_F(MatchListsShippedContent, StakesAreWholeCoinsAPlayerCanAfford) {
    auto bets = BetsSO::GetLocalFile();
    auto constants = UnifiedConstantSO::GetLocalFile();
    ASSERT_TRUE(bets);
    ASSERT_TRUE(constants);
    // The list holds inputs to getBetValue rather than coins, so the bounds apply to the converted
    // amount: 0 fails, 10000 still passes.
    for (float constant : Values(bets->BetsItems)) {
        const int coins = constants->getBetValue(constant);
        EXPECT_GT(coins, 0) << constant;
        EXPECT_LE(coins, 10000) << constant;  // no more than a new player's purse
    }
}

class MatchListsFiles : public test::ContentFixture {};

TEST_F(MatchListsFiles, ReadTheirFieldsByName) {
    // The second item is an empty object: it still counts as an entry, and its absent
    // distanceValue reads as 0.
    WriteResource(DistanceSO::kPath, R"({"$type":"DistanceSO","distanceItems":[{"distanceValue":150.5},{}]})");
    WriteResource(BetsSO::kPath, R"({"$type":"BetsSO","BetsItems":[{"propertiesValue":7}]})");
    WriteResource(CrankshaftLimitSO::kPath,
                  R"({"$type":"CrankshaftLimitSO","crankshaftLimitItems":[{"propertiesValue":2}]})");
    WriteResource(PistonLimitSO::kPath, R"({"$type":"PistonLimitSO","pistonLimitItems":[{"propertiesValue":3}]})");
    auto distances = DistanceSO::GetLocalFile();
    ASSERT_TRUE(distances);
    ASSERT_EQ(distances->distanceItems.size(), 2u);
    EXPECT_EQ(distances->distanceItems[0].distanceValue, 150.5f);
    EXPECT_EQ(distances->distanceItems[1].distanceValue, 0.f);
    EXPECT_EQ(Values(BetsSO::GetLocalFile()->BetsItems), std::vector<float>{7});
    EXPECT_EQ(Values(CrankshaftLimitSO::GetLocalFile()->crankshaftLimitItems), std::vector<float>{2});
    EXPECT_EQ(Values(PistonLimitSO::GetLocalFile()->pistonLimitItems), std::vector<float>{3});
}

TEST_F(MatchListsFiles, MissingOrMistypedAssetsAreAbsent) {
    // The piston list's file holds a crankshaft list: it must not be taken for one.
    WriteResource(PistonLimitSO::kPath, R"({"$type":"CrankshaftLimitSO","crankshaftLimitItems":[]})");
    // Three loads fail below, two for files not written and one for its $type, at one logged error
    // apiece.
    LogCapture log;
    EXPECT_FALSE(DistanceSO::GetLocalFile());
    EXPECT_FALSE(BetsSO::GetLocalFile());
    EXPECT_FALSE(PistonLimitSO::GetLocalFile());
    EXPECT_EQ(log.errorCount(), 3);
}

}  // namespace
}  // namespace rl

// The small value rules of the room screens: the typed bet, the friend room id, ability bars.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "online/ChangeBetsPanelManager.h"
#include "online/InRoomPlayerShowingInformations.h"
#include "online/RoomServiceConnector.h"
#include "platform/core/Random.h"

namespace rl {
namespace {

// Three static helpers are checked as plain calls, two against tables of inputs and one over a
// long random run, so no scene or connection is needed.
TEST(TypedBet, IsAWholeNumberWithinTheRules) {
    struct Case {
        const char* typed;
        std::optional<int32_t> bet;
    } cases[] = {
        {"500", 500},          {"1,500", 1500},       {" 2,000 ", 2000},     {"-5", 0},
        {"250000", 100000},    {"100000", 100000},    {"0", 0},              {"+7", 7},
        {"", std::nullopt},    {"12a", std::nullopt}, {"1.5", std::nullopt}, {"99999999999", std::nullopt},
        {",", std::nullopt},   {"--3", std::nullopt},
    };
    // A whole number outside the range is clamped, so -5 gives 0 and 250000 gives 100000, but text
    // that is not a whole number, or 99999999999, gives nullopt.
    for (const Case& c : cases) EXPECT_EQ(ChangeBetsPanelManager::ParseBet(c.typed, 100000), c.bet) << '"' << c.typed << '"';
}

TEST(FriendRoomId, IsAlwaysSixDigitsBelowTheTop) {
    RandomStream random(3);
    for (int i = 0; i < 20000; ++i) {
        const std::string id = RoomServiceConnector::NewFriendRoomId(random);
        // Six characters worth at least 100000 leave no room for a sign, a space or a leading
        // zero.
        ASSERT_EQ(id.size(), 6u) << id;
        const int value = std::stoi(id);
        ASSERT_GE(value, 100000);
        ASSERT_LE(value, 999998);
    }
}

TEST(AbilityBar, FillsByLevelOverTheBikesMaximumAndStaysInside) {
    struct Case {
        int level;
        float maxLevel, fill;
    } cases[] = {{0, 10.f, 0.f}, {5, 10.f, 0.5f}, {10, 10.f, 1.f}, {40, 10.f, 1.f}, {-3, 10.f, 0.f}, {3, 0.f, 0.f}, {3, -2.f, 0.f}};
    // Level 40 of 10 stops at a full bar, and a maximum of zero or less gives an empty one.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(InRoomPlayerShowingInformations::AbilityFraction(c.level, c.maxLevel), c.fill) << c.level << "/" << c.maxLevel;
}

}  // namespace
}  // namespace rl

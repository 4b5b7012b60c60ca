// The player's profile: starting currencies, clamping at both ends, the digit arrays, the
// grouped money text, identity and name repair, and when the two texts stop being shared.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "economy/GameMathf.h"
#include "economy/PlayerData.h"
#include "economy/RacerSkinInformation.h"
#include "platform/core/Random.h"

namespace rl {
namespace {

// Twelve nines, the largest value that twelve places holding one decimal digit each can show. The
// clamp cases use it both as a starting balance and as the expected top.
constexpr int64_t kCoinCeiling = 999'999'999'999;
constexpr int32_t kMedalCeiling = 99'999;

// Clears the starting coins by adding the negated balance, then adds the wanted sum. Both steps go
// through addMoney and its clamp, so the result equals coins only for values from 0 to
// kCoinCeiling.
PlayerData WithMoney(int64_t coins) {
    PlayerData p;
    p.addMoney(-p.getMoney());
    p.addMoney(coins);
    return p;
}

// AddMedal does the filling because SetMedal does not clamp; starting from zero, values from 0 to
// kMedalCeiling arrive unchanged.
PlayerData WithMedals(int32_t medals) {
    PlayerData p;
    p.SetMedal(0);
    p.AddMedal(medals);
    return p;
}

// Reading a balance back is not enough, since a place above 9 can still add up to the right total.
// This looks at the places themselves.
bool AllDigits(const std::vector<int32_t>& digits) {
    for (const int32_t d : digits)
        if (d < 0 || d > 9) return false;
    return true;
}

TEST(ProfileCurrency, NewProfileHoldsStartingCurrencies) {
    const PlayerData p;
    EXPECT_EQ(p.AuthValues, "");
    EXPECT_EQ(p.PlayerName, "");
    EXPECT_EQ(p.NationIndex, 0);
    EXPECT_EQ(p.XeDangChon, 0);
    // Places run from the most significant to the least: index 7 of twelve has four places after
    // it, so the 1 is worth 10,000. In the medals, index 3 of five makes the 5 worth 50.
    EXPECT_EQ(p.coinArray, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(p.medalArray, (std::vector<int32_t>{0, 0, 0, 5, 0}));
    EXPECT_EQ(p.getMoney(), 10000);
    EXPECT_EQ(p.getMedal(), 50);
    EXPECT_EQ(GameMathf::ToMoneyString(p.getMoney()), "10,000");
    EXPECT_EQ(GameMathf::ToMoneyString(p.getMedal()), "50");
}

TEST(ProfileCurrency, CoinsClampAtBothEnds) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const struct {
        int64_t start, delta, expected;
    } cases[] = {
        {kCoinCeiling, 1, kCoinCeiling},
        {5, 1'000'000'000'000, kCoinCeiling},
        {200, -500, 0},
        {200, -200, 0},
        {123, 456, 579},
        {kCoinCeiling, -kCoinCeiling, 0},
        {10000, kMax, kCoinCeiling},  // saturates rather than wrapping to a negative balance
        {10000, kMin, 0},
    };
    for (const auto& c : cases) {
        PlayerData p = WithMoney(c.start);
        // Checked before the change under test, so that a start which did not take effect is not
        // mistaken for a clamping error.
        ASSERT_EQ(p.getMoney(), c.start);
        p.addMoney(c.delta);
        EXPECT_EQ(p.getMoney(), c.expected) << c.start << " + " << c.delta;
        EXPECT_EQ(p.coinArray.size(), 12u);
        EXPECT_TRUE(AllDigits(p.coinArray)) << c.start << " + " << c.delta;
    }
}

TEST(ProfileCurrency, MedalsClampAtBothEnds) {
    // The first row would reach 100,049 and stops at 99,999. The last two rows use the int32_t
    // limits, where 50 plus the maximum does not fit the type and must still end at the ceiling.
    const struct {
        int32_t start, delta, expected;
    } cases[] = {
        {50, 99'999, kMedalCeiling},
        {kMedalCeiling, 1, kMedalCeiling},
        {200, -500, 0},
        {50, -50, 0},
        {50, 7, 57},
        {50, std::numeric_limits<int32_t>::max(), kMedalCeiling},
        {50, std::numeric_limits<int32_t>::min(), 0},
    };
    for (const auto& c : cases) {
        PlayerData p = WithMedals(c.start);
        ASSERT_EQ(p.getMedal(), c.start);
        p.AddMedal(c.delta);
        EXPECT_EQ(p.getMedal(), c.expected) << c.start << " + " << c.delta;
        EXPECT_EQ(p.medalArray.size(), 5u);
        EXPECT_TRUE(AllDigits(p.medalArray)) << c.start << " + " << c.delta;
    }
}

TEST(ProfileCurrency, SetMedalWritesDigitsUnclamped) {
    PlayerData p;
    p.SetMedal(12345);
    EXPECT_EQ(p.medalArray, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    p.SetMedal(-7);
    EXPECT_EQ(p.medalArray, (std::vector<int32_t>{0, 0, 0, 0, 0}));
    // Above the ceiling the first place takes the excess and the value reads back unchanged.
    p.SetMedal(123456);
    // The last four places hold 3456 and the first holds 123456 / 10000 = 12. Reading back gives
    // 12 * 10000 + 3456, the same number.
    EXPECT_EQ(p.medalArray, (std::vector<int32_t>{12, 3, 4, 5, 6}));
    EXPECT_EQ(p.getMedal(), 123456);
}

// The ceiling is as many nines as the array has places, not a fixed constant. Three places stop 42
// + 5000 at 999, and seven places hold medals well above kMedalCeiling.
TEST(ProfileCurrency, CeilingFollowsArrayLength) {
    PlayerData p;
    p.coinArray = {0, 4, 2};
    EXPECT_EQ(p.getMoney(), 42);
    p.addMoney(5000);
    EXPECT_EQ(p.getMoney(), 999);
    p.medalArray = {9, 9, 9, 9, 9, 9, 9};
    p.AddMedal(1);
    EXPECT_EQ(p.getMedal(), 9'999'999);
}

TEST(ProfileMoneyText, GroupsEveryThreeDigits) {
    const std::pair<int64_t, std::string> wide[] = {
        {0, "0"},
        {100, "100"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {kCoinCeiling, "999,999,999,999"},
    };
    for (const auto& [value, text] : wide) EXPECT_EQ(GameMathf::ToMoneyString(value), text) << value;

    // A second table with int32_t values, so that the text is checked for both widths in which
    // coins and medals are kept.
    const std::pair<int32_t, std::string> narrow[] = {
        {0, "0"}, {100, "100"}, {1000, "1,000"}, {kMedalCeiling, "99,999"},
        {std::numeric_limits<int32_t>::max(), "2,147,483,647"},
    };
    for (const auto& [value, text] : narrow) EXPECT_EQ(GameMathf::ToMoneyString(value), text) << value;
}

TEST(ProfileMath, PercentagesAndPowers) {
    // The argument order differs in meaning: 25 out of 200 is 12.5 percent, while 10 percent of
    // 250 is 25.
    EXPECT_FLOAT_EQ(GameMathf::TinhPhanTram(25.f, 200.f), 12.5f);
    EXPECT_FLOAT_EQ(GameMathf::LayPhanTram(10.f, 250.f), 25.f);

    // An exponent of zero or less gives 1, and an odd power keeps the minus sign. 10^12 needs a
    // 64-bit result, and 2^62 is the largest power of two that int64_t can hold.
    const struct {
        int value, power;
        int64_t expected;
    } powers[] = {
        {10, 12, 1'000'000'000'000}, {10, 0, 1}, {7, -3, 1}, {-3, 3, -27}, {2, 62, int64_t{1} << 62},
    };
    for (const auto& c : powers) EXPECT_EQ(GameMathf::pow(c.value, c.power), c.expected) << c.value << "^" << c.power;
}

TEST(ProfileIdentity, EmptyIdentityGetsFourDottedNumbers) {
    // Each number is a lone 0 or has one to three digits without a leading zero. The form sets no
    // limit of 255.
    const std::regex form("(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})");
    Random::InitState(11);
    for (int draw = 0; draw < 200; ++draw) {
        // A new profile for each draw, because CheckValidClass leaves an identity that is already
        // there alone.
        PlayerData p;
        p.CheckValidClass();
        ASSERT_TRUE(std::regex_match(p.AuthValues, form)) << p.AuthValues;
    }

    PlayerData p;
    p.CheckValidClass();
    const std::string identity = p.AuthValues;
    p.CheckValidClass();  // the next start
    EXPECT_EQ(p.AuthValues, identity);

    // Two installations started with the same game seed still get different identities.
    Random::InitState(11);
    PlayerData a;
    a.CheckValidClass();
    // The generator is put back to the same state before the second profile. An identity drawn
    // from it alone would come out equal to the first.
    Random::InitState(11);
    PlayerData b;
    b.CheckValidClass();
    EXPECT_NE(a.AuthValues, b.AuthValues);
}

TEST(ProfileIdentity, BlankNameGetsGeneratedName) {
    const std::regex form("ID:([0-9]{5})");
    // Besides ASCII white space, the list holds UTF-8 text: a no-break space (U+00A0), and an
    // ideographic space (U+3000) followed by a plain one. These count as blank too.
    const std::string blanks[] = {"", " ", "   ", "\t \n\r", "\xC2\xA0", "\xE3\x80\x80 "};
    Random::InitState(5);
    for (const std::string& blank : blanks) {
        for (int draw = 0; draw < 50; ++draw) {
            PlayerData p;
            p.SetPlayerName(blank);
            p.CheckValidName();
            std::smatch m;
            ASSERT_TRUE(std::regex_match(p.PlayerName, m, form)) << "[" << blank << "] -> " << p.PlayerName;
            // The pattern alone would accept 00000, so the captured digits are also compared as a
            // number. The highest accepted value is 99998, not 99999.
            const int number = std::stoi(m[1]);
            EXPECT_GE(number, 10000);
            EXPECT_LE(number, 99998);
        }
    }
}

TEST(ProfileIdentity, NamesWithTextStayAsTheyAre) {
    // White space around visible text is neither trimmed nor treated as blank, and a name that
    // already looks generated is kept.
    const std::string names[] = {"Bob", "  Speedy Joe  ", "\tA", "ID:12345", "\xE3\x80\x80X"};
    for (const std::string& name : names) {
        PlayerData p;
        p.SetPlayerName(name);
        p.CheckValidName();
        EXPECT_EQ(p.PlayerName, name);
    }
}

TEST(ProfileIdentity, TextsStaySharedUntilOneChanges) {
    EXPECT_TRUE(PlayerData().textsShared());

    PlayerData named;
    named.SetPlayerName("Bob");
    EXPECT_FALSE(named.textsShared());

    PlayerData repaired;
    repaired.CheckValidName();
    EXPECT_FALSE(repaired.textsShared());

    PlayerData identified;
    identified.CheckValidClass();
    EXPECT_FALSE(identified.textsShared());

    PlayerData written;  // a direct write that makes the texts differ is noticed too
    written.PlayerName = "X";
    EXPECT_FALSE(written.textsShared());

    // Both texts are still empty and equal here, so equality alone does not make them shared: the
    // mark overrides it.
    PlayerData read;
    read.MarkTextsDistinct();
    EXPECT_FALSE(read.textsShared());
}

TEST(ProfileRider, NewClothingRecordIsAllZero) {
    const RacerSkinInformation skin;
    EXPECT_EQ(skin, (RacerSkinInformation{0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace rl

/*
 * Compares formatted numbers with literal strings, one group of tests for each kind of output: a
 * fixed count of decimals, the shortest float form, whole numbers and amounts with grouped digits.
 * Most tests walk a table of inputs and expected texts and name the failing row through a trace.
 * The fixed and float groups rest on one rule: the exact binary value is rounded, and only a true
 * tie goes to the even digit. The other groups turn on signs, size and the ends of the integer
 * range.
 */
#include "platform/core/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

namespace rl {
namespace {

// The value is a double, and a float literal widens to it exactly. A row with 12.345f therefore
// tests the float's own binary value, not the nearest double to 12.345.
struct FixedCase {
    double value;
    int decimals;
    const char* expected;
};

TEST(NumberTextFixed, RoundsTheExactBinaryValue) {
    const FixedCase cases[] = {
        {0.5f, 0, "0"},          // exact tie: to even
        {1.5f, 0, "2"},          // exact tie: to even
        {2.5f, 0, "2"},          // exact tie: to even
        {12.345f, 2, "12.35"},   // 12.345f is 12.34500026702880859375
        {2.675f, 2, "2.67"},     // 2.675f is 2.6749999523162841796875
        {1.005f, 2, "1.00"},     // 1.005f is 1.00499999523162841796875
        {0.125, 2, "0.12"},      // exact tie: to even
        {0.375, 2, "0.38"},      // exact tie: to even
        {402.5f, 1, "402.5"},
        {7.0f, 2, "7.00"},       // always exactly `decimals` digits
        {-3.14159f, 1, "-3.1"},
        {-2.5f, 0, "-2"},
        {123456789.0, 0, "123456789"},
        {1.25, -3, "1"},         // negative decimal count means none
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals << " decimals");
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected);
    }
}

// The sign depends on the rounded result, not on the input. At no decimals -0.5 is a tie that goes
// to 0 and loses its sign, while -0.6 becomes -1 and keeps it.
TEST(NumberTextFixed, ValuesRoundingToZeroHaveNoMinusSign) {
    EXPECT_EQ(FormatFixed(-0.0, 0), "0");
    EXPECT_EQ(FormatFixed(-0.0, 2), "0.00");
    EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
    EXPECT_EQ(FormatFixed(-0.4, 0), "0");
    EXPECT_EQ(FormatFixed(-0.5, 0), "0");
    EXPECT_EQ(FormatFixed(-0.6, 0), "-1");
    EXPECT_EQ(FormatFixed(-0.006, 2), "-0.01");
}

TEST(NumberTextFixed, ShortFormsMatchTheirDecimalCount) {
    EXPECT_EQ(FormatF0(0.5f), "0");
    EXPECT_EQ(FormatF0(1.5f), "2");
    // 0.25 is exact in binary and so a true tie, which goes down to the even 2.
    EXPECT_EQ(FormatF1(0.25f), "0.2");
    EXPECT_EQ(FormatF1(0.35f), "0.3");  // 0.35f is 0.3499999940395355...
    EXPECT_EQ(FormatF2(12.345f), "12.35");
    EXPECT_EQ(FormatF2(-0.0f), "0.00");
}

TEST(NumberTextFixed, NonFiniteValuesHaveWords) {
    const double inf = std::numeric_limits<double>::infinity();
    // The decimal count has no effect here: no point or digits follow the word.
    EXPECT_EQ(FormatFixed(inf, 2), "Infinity");
    EXPECT_EQ(FormatFixed(-inf, 2), "-Infinity");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
    EXPECT_EQ(FormatFloat(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

TEST(NumberTextFixed, HugeValuesAndManyDecimalsFit) {
    const std::string max = FormatFixed(std::numeric_limits<double>::max(), 2);
    // The largest double has 309 digits before the point, then come the point and two decimals:
    // 312 characters.
    EXPECT_EQ(max.size(), 309u + 3u);
    EXPECT_EQ(max.substr(0, 6), "179769");
    const std::string fine = FormatFixed(0.1, 60);
    // A zero, the point and 60 decimals make 62. The digits after the first run of zeros belong to
    // the double nearest 0.1, so they must come out as they are and not be padded with zeros.
    EXPECT_EQ(fine.size(), 62u);
    EXPECT_EQ(fine.substr(0, 22), "0.10000000000000000555");
}

struct FloatCase {
    float value;
    const char* expected;
};

// Decimal exponents from -4 to 6 are written out and the rest take the E form. The exponent is the
// one after rounding to seven digits: 9999999.5 rounds up to 1E+07 although it is below ten
// million.
TEST(NumberTextFloat, ShortestFormWithSevenSignificantDigits) {
    const FloatCase cases[] = {
        {402.5f, "402.5"},
        {2.5f, "2.5"},
        {0.1f, "0.1"},
        {100.0f, "100"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {-7.25f, "-7.25"},
        {1.0f / 3.0f, "0.3333333"},
        {0.0001f, "0.0001"},           // exponent -4 still fixed
        {1e-5f, "1E-05"},              // exponent -5 switches to exponent form
        {-2.5e-6f, "-2.5E-06"},
        {9999999.0f, "9999999"},       // exponent 6 still fixed
        {1234567.5f, "1234568"},       // exact tie rounds to even
        {12345678.0f, "1.234568E+07"}, // exponent 7 switches
        {9999999.5f, "1E+07"},         // rounding up carries into the exponent
        {3.4e38f, "3.4E+38"},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatFloat(c.value), c.expected);
    }
}

TEST(NumberTextInteger, PlainDigits) {
    EXPECT_EQ(FormatInteger(0), "0");
    EXPECT_EQ(FormatInteger(1234567), "1234567");
    EXPECT_EQ(FormatInteger(-42), "-42");
    // The lowest value has no positive counterpart in its type, so plain negation before printing
    // would overflow.
    EXPECT_EQ(FormatInteger(LLONG_MIN), "-9223372036854775808");
}

struct MoneyCase {
    long long value;
    const char* expected;
};

// Groups are counted from the right over the digits alone. The sign takes no place, so -999 gets
// no comma while -1000 gets one, and both ends of the 64-bit range must come through.
TEST(NumberTextMoney, GroupsDigitsInThrees) {
    const MoneyCase cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {10000, "10,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {999999999999, "999,999,999,999"},
        {-1000, "-1,000"},
        {-999, "-999"},
        {LLONG_MAX, "9,223,372,036,854,775,807"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const MoneyCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatMoney(c.value), c.expected);
    }
}

}  // namespace
}  // namespace rl

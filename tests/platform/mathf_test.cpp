#include "platform/core/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rl {
namespace {

struct StepCase {
    float x, target, d, expected;
};

TEST(MathfStepToward, MovesByAtMostDAndLandsExactly) {
    const StepCase cases[] = {
        {0.0f, 10.0f, 3.0f, 3.0f},     // step up
        {0.0f, -10.0f, 3.0f, -3.0f},   // step down
        {0.0f, 0.5f, 1.0f, 0.5f},      // within reach from below: no overshoot
        {1.0f, 0.25f, 1.0f, 0.25f},    // within reach from above: no overshoot
        {0.0f, 1.0f, 1.0f, 1.0f},      // gap exactly d
        {0.7f, 0.2f, 0.5f, 0.2f},      // gap exactly d, where 0.7f - 0.5f would miss 0.2f
        {5.0f, 6.0f, 0.0f, 5.0f},      // no step allowed
        {2.0f, 2.0f, 0.0f, 2.0f},      // already there
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " -> " << c.target << " by " << c.d);
        EXPECT_EQ(StepToward(c.x, c.target, c.d), c.expected);
    }
}

TEST(MathfStepToward, RepeatedStepsReachTargetExactlyAndStay) {
    for (const float target : {1.0f, -1.0f}) {
        float x = 0.0f;
        for (int i = 0; i < 10; ++i) {
            const float next = StepToward(x, target, 0.3f);
            EXPECT_LE(std::abs(next - x), 0.3f + 1e-6f);
            EXPECT_LE(std::abs(target - next), std::abs(target - x));
            x = next;
        }
        EXPECT_EQ(x, target);
    }
}

TEST(MathfLerp, ClampsTButUnclampedExtrapolates) {
    EXPECT_EQ(Lerp(2.0f, 6.0f, 0.25f), 3.0f);
    EXPECT_EQ(Lerp(2.0f, 6.0f, -1.0f), 2.0f);
    EXPECT_EQ(Lerp(2.0f, 6.0f, 2.0f), 6.0f);
    EXPECT_EQ(Lerp(6.0f, 2.0f, 0.25f), 5.0f);
    EXPECT_EQ(LerpUnclamped(2.0f, 6.0f, -1.0f), -2.0f);
    EXPECT_EQ(LerpUnclamped(2.0f, 6.0f, 2.0f), 10.0f);
}

TEST(MathfInverseLerp, ClampsAndHandlesReversedAndDegenerateRanges) {
    EXPECT_EQ(InverseLerp(2.0f, 6.0f, 3.0f), 0.25f);
    EXPECT_EQ(InverseLerp(2.0f, 6.0f, 0.0f), 0.0f);
    EXPECT_EQ(InverseLerp(2.0f, 6.0f, 9.0f), 1.0f);
    EXPECT_EQ(InverseLerp(6.0f, 2.0f, 5.0f), 0.25f);
    EXPECT_EQ(InverseLerp(4.0f, 4.0f, 4.0f), 0.0f);
}

TEST(MathfClamp, KeepsValuesInsideBounds) {
    EXPECT_EQ(Clamp(-1.0f, 0.0f, 2.0f), 0.0f);
    EXPECT_EQ(Clamp(3.0f, 0.0f, 2.0f), 2.0f);
    EXPECT_EQ(Clamp(1.5f, 0.0f, 2.0f), 1.5f);
    EXPECT_EQ(Clamp(7, 0, 5), 5);
    EXPECT_EQ(Clamp(-7, 0, 5), 0);
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Clamp01(0.75f), 0.75f);
}

TEST(MathfRpmFraction, SpansIdleToCeiling) {
    EXPECT_EQ(RpmFraction(kIdleRpm), 0.0f);
    EXPECT_EQ(RpmFraction(kCeilingRpm), 1.0f);
    EXPECT_EQ(RpmFraction(5500.0f), 0.5f);
    EXPECT_LT(RpmFraction(500.0f), 0.0f);
}

TEST(MathfRpmFraction, KeepsTheLowBitsOfThePercentFormula) {
    // Going through percent rounds differently from (rpm - 1000) / 9000: at these revs the
    // shorter form gives 0x1.5d867cp-13 and 0x1.5d867cp-12, one unit lower.
    EXPECT_EQ(RpmFraction(1001.5f), 0x1.5d867ep-13f);
    EXPECT_EQ(RpmFraction(1003.0f), 0x1.5d867ep-12f);
}

TEST(MathfAngles, DegreesAndRadiansConvert) {
    EXPECT_FLOAT_EQ(180.0f * kDeg2Rad, 3.14159265f);
    EXPECT_FLOAT_EQ(kDeg2Rad * kRad2Deg, 1.0f);
    EXPECT_FLOAT_EQ(90.0f * kDeg2Rad * kRad2Deg, 90.0f);
}

struct ApproxCase {
    float a, b;
    bool expected;
};

TEST(MathfApproximately, UsesRelativeToleranceWithTinyFloor) {
    const float one = 1.0f;
    const ApproxCase cases[] = {
        {0.0f, 0.0f, true},
        {0.0f, -0.0f, true},
        {one, std::nextafter(one, 2.0f), true},
        {1.0f, 1.001f, false},
        {1e6f, 1e6f + 0.5f, true},   // half a unit is within a millionth of a million
        {1e6f, 1e6f + 2.0f, false},
        {0.0f, 1e-10f, false},       // the floor is far below ordinary small values
        {-1.0f, 1.0f, false},
    };
    for (const ApproxCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Approximately(c.a, c.b), c.expected);
        EXPECT_EQ(Approximately(c.b, c.a), c.expected);
    }
}

}  // namespace
}  // namespace rl

// The speedometer: needle and RPM bar, the launch bar's colour, and the opponent's bar.
#include <gtest/gtest.h>

#include "presentation/DongHoComponent.h"

namespace rl {
namespace {

// Checks two pure functions of the speedometer at fixed points: the needle turns 2.7 degrees per
// percent down from 45, with no stop at 100, and the launch bar's colour does stop at both ends.
TEST(Speedometer, NeedleSweepsTwoHundredSeventyDegreesAndKeepsTurningPastTheCeiling) {
    EXPECT_FLOAT_EQ(DongHoComponent::NeedleAngle(0.f), 45.f);      // 0 RPM
    EXPECT_FLOAT_EQ(DongHoComponent::NeedleAngle(100.f), -225.f);  // 10000 RPM
    EXPECT_FLOAT_EQ(DongHoComponent::NeedleAngle(50.f), -90.f);
    EXPECT_LT(DongHoComponent::NeedleAngle(110.f), -225.f);
}

TEST(Speedometer, LaunchBarRunsFromRedToYellowGreen) {
    struct Case {
        float overflow;
        Vec4 colour;
    };
    // The colours fit a hue running from 0 to 90 degrees: 2/3 gives 60, yellow, and 1 gives 90,
    // half red with full green.
    for (const Case c : {Case{0.f, {1.f, 0.f, 0.f, 1.f}}, Case{-1.f, {1.f, 0.f, 0.f, 1.f}},
                         Case{1.f, {0.5f, 1.f, 0.f, 1.f}}, Case{2.f, {0.5f, 1.f, 0.f, 1.f}},
                         Case{2.f / 3.f, {1.f, 1.f, 0.f, 1.f}}}) {
        const Vec4 got = DongHoComponent::LaunchBarColour(c.overflow);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.colour[i], 1e-5f) << "overflow " << c.overflow << " channel " << i;
    }
}

}  // namespace
}  // namespace rl

/*
 * Checks a Hermite curve by sampling it against values worked out by hand: inside segments, on
 * keys, beyond both ends, and for stepped, empty, single-key and duplicate-time curves.
 * ExpectSamples does most of the sampling, often on BentSegment, whose unequal end slopes make a
 * mixed-up tangent show. Later tests cover how keys stay sorted by time, whether they arrive
 * through the constructor, AddKey or Fields, since evaluation relies on that order.
 */
#include "platform/core/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rl {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// One segment from (0, 1) leaving with slope 1 to (2, 4) arriving with slope 3.
// dt = 2, so m0 = 1 * 2 = 2 and m1 = 3 * 2 = 6.
//   x = 1:   s = 0.5,  basis (0.5, 0.125, 0.5, -0.125)
//            h = 0.5*1 + 0.125*2 + 0.5*4 - 0.125*6 = 2
//   x = 0.5: s = 0.25, basis (0.84375, 0.140625, 0.15625, -0.046875)
//            h = 0.84375 + 0.28125 + 0.625 - 0.28125 = 1.46875
Curve BentSegment() { return Curve({{0.0f, 1.0f, 0.0f, 1.0f}, {2.0f, 4.0f, 3.0f, 0.0f}}); }

struct Sample {
    float x, expected;
};

// Compares with EXPECT_FLOAT_EQ, which allows 4 units in the last place, so expected values may be
// rounded decimals. The trace adds x to a failure, as the line number alone is the same for each
// sample.
void ExpectSamples(const Curve& curve, std::initializer_list<Sample> samples) {
    for (const Sample& s : samples) {
        SCOPED_TRACE(testing::Message() << "x = " << s.x);
        EXPECT_FLOAT_EQ(curve.Evaluate(s.x), s.expected);
    }
}

TEST(CurveEvaluate, FollowsHermiteBetweenKeys) {
    ExpectSamples(BentSegment(), {{0.0f, 1.0f}, {0.5f, 1.46875f}, {1.0f, 2.0f}, {2.0f, 4.0f}});
}

TEST(CurveEvaluate, HoldsEndValuesOutsideTheKeys) {
    // The points just outside tell holding from extending the end slopes, which would give 0.999
    // at x = -0.001 and 4.003 at x = 2.001.
    ExpectSamples(BentSegment(), {{-100.0f, 1.0f}, {-0.001f, 1.0f}, {2.001f, 4.0f}, {1e9f, 4.0f}});
}

TEST(CurveEvaluate, UsesTheSegmentContainingX) {
    // Flat keys, so each segment is a smoothstep between its own two values:
    // at the middle of a segment the value is the mean of its ends.
    const Curve curve({{0.0f, 0.0f}, {1.0f, 10.0f}, {3.0f, 20.0f}, {4.0f, -4.0f}});
    // The middle segment is 2 wide, so x = 2 is s = (2 - 1) / 2 = 0.5 and gives (10 + 20) / 2 =
    // 15; forgetting to divide by the width would fail here.
    ExpectSamples(curve, {{0.5f, 5.0f}, {1.0f, 10.0f}, {2.0f, 15.0f}, {3.0f, 20.0f}, {3.5f, 8.0f}});
}

TEST(CurveEvaluate, InfiniteTangentMakesAStep) {
    // An infinite tangent on either side of the segment, of either sign, is enough. It has to be
    // caught before the Hermite sum, where 0 * infinity at the keys would give NaN.
    for (const auto& [outTangent, inTangent] : {std::pair{kInf, 0.0f}, std::pair{0.0f, -kInf}}) {
        const Curve curve({{0.0f, 2.0f, 0.0f, outTangent}, {1.0f, 7.0f, inTangent, 0.0f}});
        ExpectSamples(curve,
                      {{0.0f, 2.0f}, {0.5f, 2.0f}, {0.999f, 2.0f}, {1.0f, 7.0f}, {2.0f, 7.0f}});
    }
}

TEST(CurveEvaluate, EmptyIsZeroAndOneKeyIsConstant) {
    EXPECT_EQ(Curve().Evaluate(3.0f), 0.0f);
    EXPECT_TRUE(Curve().empty());

    // The slopes of 1 must not matter: following them would give 3.5 - 15 = -11.5 at x = -10.
    const Curve single({{5.0f, 3.5f, 1.0f, 1.0f}});
    ExpectSamples(single, {{-10.0f, 3.5f}, {5.0f, 3.5f}, {10.0f, 3.5f}});
    ExpectSamples(Curve::Constant(-2.0f), {{-1.0f, -2.0f}, {0.0f, -2.0f}, {100.0f, -2.0f}});
}

TEST(CurveEvaluate, DuplicateTimesJumpToTheLaterKey) {
    // The two keys at time 1 form a segment of zero width, which must never be divided by.
    const Curve curve({{0.0f, 0.0f}, {1.0f, 5.0f}, {1.0f, 9.0f}, {2.0f, 9.0f}});
    ExpectSamples(curve, {{1.0f, 9.0f}, {1.5f, 9.0f}});
    // Only near 5, because the first segment is still easing in: 5 * (3s² - 2s³) at s = 0.999 is
    // about 4.999985.
    EXPECT_NEAR(curve.Evaluate(0.999f), 5.0f, 1e-3f);
}

TEST(CurveEvaluate, NanInputGivesTheFirstValue) {
    // NaN compares false with everything, so the result depends on how the range checks are
    // phrased; this pins it to the first key's value.
    EXPECT_EQ(BentSegment().Evaluate(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(CurveLinear, IsStraightBetweenTheKeysAndHeldOutside) {
    const Curve line = Curve::Linear(1.0f, 10.0f, 3.0f, 20.0f);
    // The quarter points prove the tangents are set to the slope (20 - 10) / (3 - 1) = 5. Flat
    // tangents would also pass through 15 in the middle, but give 11.5625 at x = 1.5.
    ExpectSamples(line,
                  {{0.0f, 10.0f}, {1.5f, 12.5f}, {2.0f, 15.0f}, {2.5f, 17.5f}, {4.0f, 20.0f}});
    // Reversed ends describe the same line.
    ExpectSamples(Curve::Linear(3.0f, 20.0f, 1.0f, 10.0f), {{1.5f, 12.5f}, {2.5f, 17.5f}});
}

TEST(CurveKeys, ConstructorAndAddKeyKeepKeysSortedByTime) {
    Curve curve({{2.0f, 20.0f}, {0.0f, 0.0f}, {1.0f, 10.0f}});
    curve.AddKey({1.5f, 15.0f});
    curve.AddKey({-1.0f, -10.0f});
    curve.AddKey({3.0f, 30.0f});
    curve.AddKey({1.0f, 11.0f});  // goes after the existing key at the same time

    std::vector<float> times, values;
    for (const Keyframe& k : curve.keys()) {
        times.push_back(k.time);
        values.push_back(k.value);
    }
    EXPECT_EQ(times, (std::vector<float>{-1.0f, 0.0f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f}));
    // The values 10 then 11 show the order of the two keys at time 1, which the times alone can't.
    EXPECT_EQ(values, (std::vector<float>{-10.0f, 0.0f, 10.0f, 11.0f, 15.0f, 20.0f, 30.0f}));
    EXPECT_EQ(curve.Evaluate(-5.0f), -10.0f);
    EXPECT_EQ(curve.Evaluate(5.0f), 30.0f);
}

// Stands in for the JSON reader: hands over the keys as an author wrote them.
struct KeysFromFile {
    std::vector<Keyframe> authored;
    // Called by Curve::Fields with each field's name and a reference to fill. The name is wrapped
    // in a string_view because comparing char pointers would compare addresses.
    void operator()(const char* name, std::vector<Keyframe>& keys) {
        if (std::string_view(name) == "keys") keys = authored;
    }
};

TEST(CurveFields, KeysReadOutOfOrderStillEvaluate) {
    // These are BentSegment's keys in reverse, so the value at x = 1 is again 2 once they are
    // sorted.
    KeysFromFile reader{{{2.0f, 4.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 1.0f}}};
    Curve curve;
    curve.Fields(reader);
    ASSERT_EQ(curve.keys().size(), 2u);
    EXPECT_EQ(curve.keys().front().time, 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 2.0f);
}

TEST(KeyframeFields, VisitsEveryFieldInOrder) {
    // Four different values, so two swapped fields can't go unnoticed.
    Keyframe k{1.0f, 2.0f, 3.0f, 4.0f};
    std::vector<std::pair<std::string, float>> seen;
    auto visitor = [&](const char* name, float& field) { seen.emplace_back(name, field); };
    k.Fields(visitor);
    const std::vector<std::pair<std::string, float>> expected = {
        {"time", 1.0f}, {"value", 2.0f}, {"inTangent", 3.0f}, {"outTangent", 4.0f}};
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace rl

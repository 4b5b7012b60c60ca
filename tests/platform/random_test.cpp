/*
 * Draws from streams with fixed seeds and compares the results with a second stream, with pinned
 * numbers or with the bounds of the requested range. Each test builds its own stream, so the seeds
 * and the order of calls decide every result. The last test covers the shared Random, which is
 * seeded through a static call, by stepping it side by side with a RandomStream of the same seed.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace rl {
namespace {

// The stream comes in by value, so the draws advance a copy and a caller's stream stays where it
// was.
std::vector<uint32_t> Draws(RandomStream stream, int count) {
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(stream.NextUInt());
    return out;
}

TEST(RandomStream, SameSeedGivesSameSequence) {
    EXPECT_EQ(Draws(RandomStream(1234), 64), Draws(RandomStream(1234), 64));
    EXPECT_NE(Draws(RandomStream(1234), 64), Draws(RandomStream(1235), 64));

    RandomStream reseeded(1234);
    // This draw moves the state off its start, so the check below shows that InitState really
    // rewinds it.
    reseeded.NextUInt();
    reseeded.InitState(1234);
    EXPECT_EQ(Draws(reseeded, 64), Draws(RandomStream(1234), 64));
}

TEST(RandomStream, SequenceIsFixedAcrossPlatforms) {
    // Seeded races replay from these numbers; any change to the generator shows up here.
    EXPECT_EQ(Draws(RandomStream(42), 4),
              (std::vector<uint32_t>{0x69E85A2Au, 0xF843FAD0u, 0x0105185Fu, 0x8A1F1EA6u}));
    EXPECT_EQ(Draws(RandomStream(0), 4),
              (std::vector<uint32_t>{0xDEC9045Du, 0x9A089D75u, 0xAB77D362u, 0xC3E16405u}));
}

TEST(RandomStream, IntRangeCoversMinToBelowMax) {
    RandomStream stream(7);
    std::array<int, 6> hits{};
    for (int i = 0; i < 6000; ++i) {
        const int v = stream.Range(-2, 4);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 4);
        // Moves -2..3 onto slots 0..5. The two ASSERTs above must come first, since they keep the
        // index inside the array.
        ++hits[static_cast<size_t>(v + 2)];
    }
    for (int count : hits) EXPECT_GT(count, 800);  // about 1000 each
}

struct DegenerateCase {
    int min, max;
};

TEST(RandomStream, IntRangeWithRoomForOneValueOrNoneGivesMin) {
    // The upper end is exclusive, so {5, 6} leaves only 5. {5, 5} and {5, 2} leave nothing, and
    // min is still the answer.
    const DegenerateCase cases[] = {{5, 6}, {-3, -2}, {5, 5}, {5, 2}, {INT_MAX - 1, INT_MAX}};
    RandomStream stream(99);
    for (const DegenerateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(stream.Range(c.min, c.max), c.min);
    }
}

TEST(RandomStream, IntRangeHandlesTheFullIntSpan) {
    RandomStream stream(3);
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 1000; ++i) {
        // The width here is 2^32 - 1, which does not fit in an int.
        const int v = stream.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative);
    EXPECT_TRUE(sawPositive);
}

struct FloatRangeCase {
    float min, max;
};

TEST(RandomStream, FloatRangeStaysInsideBothEnds) {
    const FloatRangeCase cases[] = {
        {0.0f, 1.0f}, {-5.0f, 5.0f}, {0.1f, 0.2f}, {3.0f, 3.0f}, {10.0f, 2.0f}, {-3e38f, 3e38f}};
    RandomStream stream(11);
    for (const FloatRangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        // The case {10, 2} arrives reversed; ordering the ends gives lo 2 and hi 10, so the same
        // checks serve both orders.
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        // Starting from the opposite ends lets the first value replace both.
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 2000; ++i) {
            const float v = stream.Range(c.min, c.max);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // Spread over the span, not stuck near one end (in double: the widest span overflows).
        const double margin = (double{hi} - lo) * 0.01;
        EXPECT_LE(seenLo, lo + margin);
        EXPECT_GE(seenHi, hi - margin);
    }
}

TEST(RandomStream, ValueStaysInUnitInterval) {
    RandomStream stream(5);
    float sum = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        const float v = stream.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    // The mean of 4000 even draws has a standard error near 0.005, so 0.03 leaves ample room.
    EXPECT_NEAR(sum / 4000.0f, 0.5f, 0.03f);
}

TEST(RandomShared, FollowsItsSeedLikeAStream) {
    Random::InitState(2024);
    RandomStream twin(2024);
    for (int i = 0; i < 32; ++i) {
        // Both sides must use up the same amount of state per call, or the next comparison drifts
        // apart.
        EXPECT_EQ(Random::Range(0, 1000), twin.Range(0, 1000));
        EXPECT_EQ(Random::Range(-1.0f, 1.0f), twin.Range(-1.0f, 1.0f));
        EXPECT_EQ(Random::value(), twin.value());
    }
}

}  // namespace
}  // namespace rl

// Reading a state stream in order: the first mismatch stops the reading, what came before stays.
#include <gtest/gtest.h>

#include <limits>

#include "platform/net/StreamReader.h"

namespace rl {
namespace {

// The rider's stream: clutch, throttle, slider, standing wheelie, RPM, speed, grip, journey.
struct Rider {
    // The start values mark what was not read: -1 occurs in none of the streams below, so a float
    // still at -1 was never assigned.
    bool clutch = false, throttle = false, standing = false;
    float slider = -1.f, rpm = -1.f, speed = -1.f, grip = -1.f, journey = -1.f;
    bool Read(const StreamValues& v) {
        StreamReader in(v);
        // The order of the calls is the order of the stream. The && stops at the first failure, so
        // later fields keep their start values.
        return in.Read(clutch) && in.Read(throttle) && in.Read(slider) && in.Read(standing) && in.Read(rpm) &&
               in.Read(speed) && in.Read(grip) && in.Read(journey);
    }
};

TEST(StreamReader, ReadsInOrderAndStopsAtTheFirstMismatch) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case gives a stream and the state it must leave behind. With a string at the slider,
    // throttle has already been read as true while slider and journey stay at -1.
    const struct {
        const char* what;
        StreamValues values;
        bool ok;
        float lastSlider, lastJourney;
        bool throttle;
    } cases[] = {
        {"the whole stream", {true, true, 0.5f, false, 0.3f, 90.f, 1.f, 0.4f}, true, 0.5f, 0.4f, true},
        {"a string where the slider goes", {true, true, std::string("x"), false, 0.3f, 90.f, 1.f, 0.4f}, false, -1.f, -1.f, true},
        {"an int where the journey goes", {true, false, 0.5f, false, 0.3f, 90.f, 1.f, int32_t(1)}, false, 0.5f, -1.f, false},
        {"a short stream", {true, true, 0.25f}, false, 0.25f, -1.f, true},
        {"a NaN slider", {true, true, nan, false, 0.3f, 90.f, 1.f, 0.4f}, false, -1.f, -1.f, true},
        {"nothing at all", {}, false, -1.f, -1.f, false},
    };
    for (const auto& c : cases) {
        Rider r;
        EXPECT_EQ(r.Read(c.values), c.ok) << c.what;
        // Compared exactly, since the values are copied and not computed.
        EXPECT_EQ(r.slider, c.lastSlider) << c.what;
        EXPECT_EQ(r.journey, c.lastJourney) << c.what;
        EXPECT_EQ(r.throttle, c.throttle) << c.what;
    }
}

TEST(StreamReader, AfterAFailureNothingMoreIsRead) {
    // The first value is a float, so asking for a bool fails. The float asked for next must fail
    // too, because the failure sticks to the reader.
    const StreamValues v{1.f, true, 2.f};
    StreamReader in(v);
    bool b = false;
    float f = 0.f;
    EXPECT_FALSE(in.Read(b));
    EXPECT_FALSE(in.Read(f)) << "the value after the mismatch is not taken either";
    EXPECT_EQ(f, 0.f);
    EXPECT_TRUE(in.failed());
    EXPECT_FALSE(in.complete());

    // A new reader over the same values starts from the beginning. It is complete once all three
    // have been read without a failure.
    StreamReader whole(v);
    EXPECT_TRUE(whole.Read(f) && whole.Read(b) && whole.Read(f));
    EXPECT_TRUE(whole.complete());
}

}  // namespace
}  // namespace rl

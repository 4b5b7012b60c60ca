// Plain records to and from JSON through the field binding.
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Curve.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

// The numbers are fixed because JSON holds the mode as its integer, as in "mode":1.
enum class Mode { Local = 0, Online = 1 };

// Fields serves both directions: a writer reads through the references it is handed and a reader
// assigns through them. Being a template, it needs no common visitor base.
struct Lap {
    float time = 0.f;
    int gear = 1;
    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("gear", gear);
    }
};

// Has one member for each kind of value under test. Several defaults are not zero, so a kept
// default can be told from a cleared field. The string passed to the visitor is the JSON key,
// which may differ from the member, as RacePoint does.
struct Result {
    float speed = 1.5f;
    double time = 2.0;
    int racePoint = 7;
    bool isWin = false;
    std::string rider = "nobody";
    Mode mode = Mode::Local;
    Vec3 where{0.f, 0.f, 0.f};
    std::vector<Lap> laps;
    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("time", time);
        v("RacePoint", racePoint);
        v("isWin", isWin);
        v("rider", rider);
        v("mode", mode);
        v("where", where);
        v("laps", laps);
    }
};

TEST(JsonRecord, WritesFieldsInDeclarationOrderWithoutWhiteSpace) {
    Result r;
    r.speed = 402.5f;
    r.isWin = true;
    r.rider = "Quote \" and back\\slash";
    r.mode = Mode::Online;
    // 0.1f has to come out as 0.1, not as the longer digits it gets when widened to double.
    r.laps = {{0.1f, 6}};
    EXPECT_EQ(ToJson(r),
              R"({"speed":402.5,"time":2.0,"RacePoint":7,"isWin":true,"rider":"Quote \" and back\\slash",)"
              R"("mode":1,"where":{"x":0.0,"y":0.0,"z":0.0},"laps":[{"time":0.1,"gear":6}]})");
}

TEST(JsonRecord, RoundTripKeepsEveryValue) {
    Result r;
    // Not exact in binary, so the equality check below holds only if enough digits are written to
    // get the same float back.
    r.speed = 0.1f;
    r.time = 12.345678901;
    r.racePoint = -3;
    r.isWin = true;
    r.rider = "tab\there \"q\" \\ é";
    r.where = {1.f, -2.5f, 1e-7f};
    r.laps = {{1.f, 2}, {3.5f, 4}};
    Result back;
    ASSERT_TRUE(FromJson(ToJson(r), back));
    EXPECT_EQ(back.speed, r.speed);
    EXPECT_EQ(back.time, r.time);
    EXPECT_EQ(back.racePoint, r.racePoint);
    EXPECT_EQ(back.isWin, r.isWin);
    EXPECT_EQ(back.rider, r.rider);
    EXPECT_EQ(back.where, r.where);
    ASSERT_EQ(back.laps.size(), 2u);
    EXPECT_EQ(back.laps[1].time, 3.5f);
}

TEST(JsonRecord, ReaderOverwritesDefaultsOnlyWithGoodValues) {
    LogCapture log;
    Result r;
    // A bad field doesn't fail the read: FromJson still returns true, logs the field and goes on.
    // The last argument is the label that starts each log line.
    ASSERT_TRUE(FromJson(R"({"speed":"fast","RacePoint":12,"unknown":{"deep":[1,2]},"isWin":1,"mode":1,)"
                         R"("rider":null,"where":{"y":3}})",
                         r, "test record"));
    EXPECT_EQ(r.speed, 1.5f);        // wrong type: default kept
    EXPECT_EQ(r.time, 2.0);          // missing: default kept
    EXPECT_EQ(r.racePoint, 12);      // good value read
    EXPECT_FALSE(r.isWin);           // 1 is not a boolean
    EXPECT_EQ(r.rider, "nobody");    // null is not a string
    EXPECT_EQ(r.mode, Mode::Online);
    // Nested records follow the same rule: only y is given, so x and z keep their values. The
    // integer 3 is accepted for a float.
    EXPECT_EQ(r.where, Vec3(0.f, 3.f, 0.f));
    // The three are speed, isWin and rider.
    EXPECT_EQ(log.errorCount(), 3);  // one line per bad value, none for the unknown key
    EXPECT_TRUE(log.contains("test record: field 'speed'"));
}

struct Small {
    unsigned char level = 5;
    template <class V>
    void Fields(V& v) {
        v("level", level);
    }
};

TEST(JsonRecord, IntegersAreCheckedForRange) {
    LogCapture log;
    Small s;
    // 300 doesn't fit an unsigned char and a plain cast would store 300 - 256 = 44; instead the 5
    // stays and one error is logged. 2.0 is accepted because it is a whole number.
    ASSERT_TRUE(FromJson(R"({"level":300})", s));
    EXPECT_EQ(s.level, 5);
    ASSERT_TRUE(FromJson(R"({"level":2.0})", s));
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(log.errorCount(), 1);
}

TEST(JsonRecord, MalformedTextGivesOneLineWithPositionAndLeavesRecord) {
    LogCapture log;
    Result r;
    EXPECT_FALSE(FromJson("{\"speed\": 3,\n \"time\": }", r, "bad.json"));
    // speed comes before the mistake and is itself valid, yet is not stored: the whole text must
    // parse before any field is touched.
    EXPECT_EQ(r.speed, 1.5f);
    ASSERT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("bad.json: parse error at line 2, column"));
}

TEST(JsonRecord, TextThatIsNotAnObjectIsRefused) {
    LogCapture log;
    Result r;
    // Each is valid JSON, so the refusal comes from the type at the top level, with one error
    // apiece.
    for (const char* text : {"[1,2]", "42", "\"text\"", "null"}) {
        EXPECT_FALSE(FromJson(text, r)) << text;
    }
    EXPECT_EQ(r.racePoint, 7);
    EXPECT_EQ(log.errorCount(), 4);
}

TEST(JsonRecord, InvalidUtf8IsReplacedNotThrown) {
    Result r;
    // The byte 0xff can't occur in UTF-8. It is written as U+FFFD, the bytes EF BF BD, and the
    // text around it is kept.
    r.rider = std::string("bad \xff byte");
    const std::string text = ToJson(r);
    EXPECT_NE(text.find("bad \xEF\xBF\xBD byte"), std::string::npos);
}

TEST(JsonRecord, CurvesCarryInfiniteTangentsAsText) {
    // JSON has no number for infinity, so the tangent travels as a string. Had it come back as 0,
    // the value at 0.5 would be the mean (1 + 5) / 2 = 3 instead of the held 1.
    Curve c({{0.f, 1.f, 0.f, std::numeric_limits<float>::infinity()}, {1.f, 5.f, 0.f, 0.f}});
    const std::string text = ToJson(c);
    EXPECT_NE(text.find("\"outTangent\":\"Infinity\""), std::string::npos);
    Curve back;
    ASSERT_TRUE(FromJson(text, back));
    EXPECT_EQ(back.Evaluate(0.5f), 1.f);  // stepped segment survives the trip
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// The pointee is const, so a reader has to build a new Curve and swap the pointer.
struct Shared {
    std::shared_ptr<const Curve> curve;
    template <class V>
    void Fields(V& v) {
        v("curve", curve);
    }
};

TEST(JsonRecord, SharedValuesAreWrittenInFullAndReadIntoNewObjects) {
    Shared a;
    a.curve = std::make_shared<Curve>(Curve::Linear(0.f, 0.f, 1.f, 2.f));
    Shared b;
    b.curve = a.curve;  // shared, as a shallow copy shares it
    ASSERT_TRUE(FromJson(ToJson(a), b));
    EXPECT_NE(b.curve, a.curve);  // reading never writes through into a shared value
    EXPECT_EQ(b.curve->Evaluate(0.5f), 1.f);
    Shared none;
    // For a shared field null is a proper value meaning no object, unlike for the string field
    // above.
    ASSERT_TRUE(FromJson(R"({"curve":null})", none));
    EXPECT_EQ(none.curve, nullptr);
}

}  // namespace
}  // namespace rl

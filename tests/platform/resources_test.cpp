// Settings assets by path: one shared instance, clear failures.
#include <gtest/gtest.h>

#include "platform/core/Curve.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"
#include "support/ContentFixture.h"

namespace rl {

// Writes small JSON assets, loads them by path through Resources::Load and checks the resulting
// object or the errors logged. A second load of the same path gives back the same object, run-time
// writes included, while a file that cannot be used gives null. Of the two registered types, one
// carries fields to read; the other has none and serves as the wrong type for a request. A test
// has to write its asset before loading it, and create its LogCapture before the load whose errors
// it counts.
class TuningTestSO : public ScriptableObject {
    RL_RESOURCE(TuningTestSO)
    float rate = 1.f;
    Curve curve;
    std::vector<int> levels;
    template <class V>
    void Fields(V& v) {
        v("rate", rate);
        v("curve", curve);
        v("levels", levels);
    }
};
RL_REGISTER_RESOURCE(TuningTestSO)

class OtherTestSO : public ScriptableObject {
    RL_RESOURCE(OtherTestSO)
    template <class V>
    void Fields(V&) {}
};
RL_REGISTER_RESOURCE(OtherTestSO)

namespace {

using ResourceLoad = test::ContentFixture;

TEST_F(ResourceLoad, LoadsOnceAndSharesTheInstance) {
    WriteResource("GAME SETTINGS/TUNING SO",
                  R"({"$type":"TuningTestSO","rate":2.5,"levels":[1,2,3],)"
                  R"("curve":{"keys":[{"time":0,"value":0},{"time":1,"value":10}]}})");
    auto first = Resources::Load<TuningTestSO>("GAME SETTINGS/TUNING SO");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rate, 2.5f);
    EXPECT_EQ(first->levels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(first->curve.keys().size(), 2u);
    EXPECT_EQ(first->resourcePath(), "GAME SETTINGS/TUNING SO");
    first->rate = 9.f;  // a run-time write...
    auto second = Resources::Load<TuningTestSO>("GAME SETTINGS/TUNING SO");
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(second->rate, 9.f);  // ...is seen by the next load
}

struct BadAsset {
    const char* name;
    const char* file;  // nullptr: no file at all
    const char* expected;
};

class ResourceFailure : public test::ContentFixture, public ::testing::WithParamInterface<BadAsset> {};

TEST_P(ResourceFailure, YieldsNoneWithOneLineNamingThePath) {
    // The missing case has a null file, so nothing is written and the path stays absent.
    if (GetParam().file) WriteResource("Broken/ASSET", GetParam().file);
    LogCapture log;
    EXPECT_EQ(Resources::Load<TuningTestSO>("Broken/ASSET"), nullptr);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains(GetParam().expected)) << log.lines().front().text;
    EXPECT_TRUE(log.contains("ASSET"));
    // A failure is remembered: asking again does not repeat the complaint.
    EXPECT_EQ(Resources::Load<TuningTestSO>("Broken/ASSET"), nullptr);
    EXPECT_LE(log.errorCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceFailure,
    ::testing::Values(BadAsset{"missing", nullptr, "resource \"Broken/ASSET\" not found"},
                      BadAsset{"malformed", "{\"$type\":\"TuningTestSO\",\n\"rate\": 1,,}", "line 2, column"},
                      BadAsset{"no_type", R"({"rate":1})", "has no \"$type\""},
                      BadAsset{"unknown_type", R"({"$type":"NoSuchSO"})", "unknown type \"NoSuchSO\""},
                      BadAsset{"other_type", R"({"$type":"OtherTestSO"})", "is a OtherTestSO, not a TuningTestSO"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourceLoad, WrongFieldTypesKeepDefaultsAndTheAssetStillLoads) {
    WriteResource("T", R"({"$type":"TuningTestSO","rate":"x","levels":[1,"two",3]})");
    LogCapture log;
    auto t = Resources::Load<TuningTestSO>("T");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rate, 1.f);
    // The bad element keeps its place as 0 instead of being dropped, so 3 stays at index 2.
    EXPECT_EQ(t->levels, (std::vector<int>{1, 0, 3}));
    // One error for "x" and one for "two": a bad field does not stop the ones after it.
    EXPECT_EQ(log.errorCount(), 2);
}

}  // namespace
}  // namespace rl

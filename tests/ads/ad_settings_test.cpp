// The ad settings asset: the step counters, the targets they draw, the gift and the unit ids.
#include <gtest/gtest.h>

#include <set>

#include "ads/AdManagerSettingSO.h"
#include "platform/core/Random.h"

namespace rl {
namespace {

// Due means enabled and current >= target. Both pipelines get the same numbers, so one table
// checks the two queries.
TEST(AdManagerSettingSO, CountersAreDueOnlyWhenEnabledAndAtTheirTarget) {
    struct Case {
        bool enabled;
        int current, target;
        bool due;
    };
    // 2 of 3 is not yet due, 3 of 3 is, and 4 of 3 still is, so an overshot counter is not lost. 0
    // of 0 is due at once. Switched off, even 9 of 2 is not.
    for (Case c : {Case{true, 0, 3, false}, Case{true, 2, 3, false}, Case{true, 3, 3, true}, Case{true, 4, 3, true},
                   Case{false, 3, 3, false}, Case{false, 9, 2, false}, Case{true, 0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", " << c.current << " of " << c.target);
        AdManagerSettingSO s;
        s.EnableAd = c.enabled;
        s.current_LocalPlay_InterstitialStep = s.current_Network_InterstitialStep = c.current;
        s.target_LocalPlay_InterstitialShowStep = s.target_Network_InterstitialShowStep = c.target;
        EXPECT_EQ(s.is_LocalPlay_Interstitial_StepAchieve(), c.due);
        EXPECT_EQ(s.is_NetworkPlay_Interstitial_StepAchieve(), c.due);
        // Stepped after the due checks, since it changes what they read. It counts whether or not
        // ads are enabled and does not stop at the target: 4 of 3 becomes 5.
        s.LocalPlay_Interstitial_NextSteep();
        EXPECT_EQ(s.current_LocalPlay_InterstitialStep, c.current + 1);
        EXPECT_EQ(s.current_Network_InterstitialStep, c.current);  // the pipelines are apart
    }
}

// Each reset zeroes its own counter and draws a new target from [minimum, maximum). The two ranges
// differ, so a reset that used the other pipeline's limits would show up in the sets.
TEST(AdManagerSettingSO, ResetDrawsEveryTargetInTheHalfOpenRangeAndNothingElse) {
    Random::InitState(7);
    AdManagerSettingSO s;
    s.minimun_LocalPlay_InterstitialShowStep = 2;
    s.maximun_LocalPlay_InterstitialShowStep = 5;
    s.minimun_Network_InterstitialShowStep = 1;
    s.maximun_Network_InterstitialShowStep = 3;
    std::set<int> local, network;
    for (int i = 0; i < 300; ++i) {
        // Set back to a nonzero value on each pass; otherwise the zeros checked below could be
        // left from the pass before.
        s.current_LocalPlay_InterstitialStep = s.current_Network_InterstitialStep = 7;
        s.reset_LocalPlay_Interstitial_Step();
        s.reset_Network_Interstitial_Step();
        EXPECT_EQ(s.current_LocalPlay_InterstitialStep, 0);
        EXPECT_EQ(s.current_Network_InterstitialStep, 0);
        local.insert(s.target_LocalPlay_InterstitialShowStep);
        network.insert(s.target_Network_InterstitialShowStep);
    }
    // Comparing whole sets checks both sides: no value falls outside the range, and each one
    // inside it turns up. For 2 and 5 that is 2, 3 and 4. With 300 draws, missing one by chance is
    // negligible.
    EXPECT_EQ(local, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(network, (std::set<int>{1, 2}));
}

TEST(AdManagerSettingSO, MedalGiftStaysInItsHalfOpenRange) {
    Random::InitState(3);
    AdManagerSettingSO s;
    s.min_Medal_Gift = 3;
    s.max_Medal_Gift = 6;
    std::set<int> gifts;
    // Limits of 3 and 6 can give 3, 4 or 5, so a gift of 6 would break the comparison below.
    for (int i = 0; i < 300; ++i) gifts.insert(s.GetRandomMedalGift());
    EXPECT_EQ(gifts, (std::set<int>{3, 4, 5}));
}

// In testing mode both placements share the platform's one test id; in production each placement
// has its own constant.
TEST(AdManagerSettingSO, UnitIdsFollowThePlatformAndTestingMode) {
    struct Case {
        AdTargetTo target;
        bool testing;
        std::string local, network;
    };
    // Made-up ids that differ by platform, so a result shows which of the two fields was read.
    const std::string ios = "ios-test", android = "android-test";
    for (const Case& c : {Case{AdTargetTo::Android, true, android, android},
                          Case{AdTargetTo::IOS, true, ios, ios},
                          Case{AdTargetTo::Android, false, AdManagerSettingSO::kAndroid_LocalPlay_InterstitialUnitID,
                               AdManagerSettingSO::kAndroid_Network_InterstitialUnitID},
                          Case{AdTargetTo::IOS, false, AdManagerSettingSO::kIOS_LocalPlay_InterstitialUnitID,
                               AdManagerSettingSO::kIOS_Network_InterstitialUnitID},
                          Case{AdTargetTo(7), true, "", ""}}) {
        SCOPED_TRACE(testing::Message() << int(c.target) << (c.testing ? " testing" : " production"));
        AdManagerSettingSO s;
        s.adTargetTo = c.target;
        s.testingMode = c.testing;
        // Both test ids are filled in for every row, including the production ones, which must
        // still return the constants.
        s.IOS_Interstitial_TestUnitID = ios;
        s.Android_Interstitial_TestUnitID = android;
        EXPECT_EQ(s.LocalPlay_Interstitial_UnitID(), c.local);
        EXPECT_EQ(s.Network_Interstitial_UnitID(), c.network);
    }
}

}  // namespace
}  // namespace rl

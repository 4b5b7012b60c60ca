// The ad manager with our house ads: when an ad shows, what it costs the counters, the mixers
// muted exactly while it is up, and what each forced failure leaves behind.
#include <gtest/gtest.h>

#include <memory>

#include "ads/AdManager.h"
#include "ads/AdManagerSettingSO.h"
#include "platform/ads/AdService.h"
#include "platform/ads/HouseAdView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/audio/Audio.h"
#include "platform/core/DataFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

// Drives an AdManager in a real scene whose AdService serves house ads with a chosen behaviour.
// Start builds that scene and has to run before View or Run, which use scene_ unchecked. A test
// then sets the counters through settings_, calls one of the Show methods, and reads the outcome
// from the same settings, the two mixers, the gift count and the "House Ad" object. Time passes
// only through Run, so whatever is checked straight after a Show call must have happened inside
// that call.
class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataFolderOverride(data_.path());
        Resources::Clear();
        Templates::Clear();
        Random::InitState(5);
        // The tests watch the manager's counters through this pointer, so it must be the very
        // object the manager changes.
        settings_ = AdManagerSettingSO::GetLocalFile();
        ASSERT_NE(settings_, nullptr);
        for (auto& mixer : mixers_) {
            mixer = std::make_shared<AudioMixer>();
            mixer->exposedParameters = {{"masterVolume", 0.f}, {"musicVolume", -3.f}};
        }
    }
    // The scene goes first, while the data folder override, resources and templates it ran with
    // are still in place.
    void TearDown() override {
        scene_.reset();
        Resources::Clear();
        Templates::Clear();
        SetDataFolderOverride({});
    }

    // Calling this again replaces the scene, which ends the manager returned earlier. The
    // behaviour is chosen before InitializeAdsSDK because the first loads happen in there, and
    // FailLoad has to affect them already.
    AdManager& Start(HouseAdBehaviour behaviour) {
        scene_ = std::make_unique<Scene>();
        scene_->System<AdService>().UseHouseAds(behaviour);
        AdManager& ads = scene_->CreateGameObject("Ad Manager").AddComponent<AdManager>();
        ads.audioMixers = {mixers_[0], mixers_[1]};
        ads.InitializeAdsSDK();
        return ads;
    }
    float Volume(int mixer) const {
        // If the mixer has no such parameter and leaves v alone, 99 comes back, which Audible
        // rejects.
        float v = 99.f;
        mixers_[mixer]->GetFloat("masterVolume", v);
        return v;
    }
    // Muted and Audible are not opposites: with one mixer muted and the other at 0 both are false,
    // so a half-done mute or unmute fails either check.
    bool Muted() const { return Volume(0) == AdManager::kMutedDecibels && Volume(1) == AdManager::kMutedDecibels; }
    bool Audible() const { return Volume(0) == 0.f && Volume(1) == 0.f; }
    // Null covers both a missing object and an inactive one, so a null result means no ad is on
    // screen.
    HouseAdView* View() const {
        GameObject* o = scene_->Find("House Ad");
        return o && o->activeInHierarchy() ? o->GetComponent<HouseAdView>() : nullptr;
    }
    // Part frames are cut off: Run(1.f) gives 60 ticks and Run(0.1f) gives 6.
    void Run(float seconds) {
        for (int i = 0; i < int(seconds * 60.f); ++i) scene_->Tick(1.f / 60.f);
    }
    void SetLocal(int current, int target) {
        settings_->current_LocalPlay_InterstitialStep = current;
        settings_->target_LocalPlay_InterstitialShowStep = target;
    }

    // Declared first, so destroyed last: the folder outlasts every other member.
    test::TempFolder data_;
    std::shared_ptr<AdManagerSettingSO> settings_;
    std::shared_ptr<AudioMixer> mixers_[2];
    std::unique_ptr<Scene> scene_;
    int gifts_ = 0;
    // Captures the fixture, so a scene that keeps this callback must not outlive it; TearDown
    // drops the scene first.
    std::function<void()> gift_ = [this] { ++gifts_; };
};

TEST_F(AdManagerTest, StartLoadsBothPlacements) {
    // Capturing starts before Start because the load messages are logged during it.
    LogCapture log;
    AdManager& ads = Start(HouseAdBehaviour::Ok);
    ASSERT_NE(ads.LocalPlay_interstitialAd, nullptr);
    ASSERT_NE(ads.NetworkPlay_interstitialAd, nullptr);
    EXPECT_TRUE(ads.LocalPlay_interstitialAd->CanShowAd());
    EXPECT_TRUE(log.contains("Interstitial ad loaded with response : RevLine house ads served"));
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(AdManagerTest, AnOccasionBeforeTheTargetOnlyCounts) {
    struct Case {
        bool enabled;
        int current, target;
    };
    // The first two cases are below the target: 2 of 3 becomes 3 of 3 and still shows nothing. The
    // last two are due but have ads switched off, and the counter keeps climbing past its target,
    // 8 of 2 to 9.
    for (Case c : {Case{true, 0, 3}, Case{true, 2, 3}, Case{false, 3, 3}, Case{false, 8, 2}}) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", " << c.current << " of " << c.target);
        AdManager& ads = Start(HouseAdBehaviour::Ok);
        settings_->EnableAd = c.enabled;
        SetLocal(c.current, c.target);
        ads.Show_LocalPlay_InterstitialAd(gift_);
        EXPECT_EQ(settings_->current_LocalPlay_InterstitialStep, c.current + 1);
        EXPECT_EQ(settings_->target_LocalPlay_InterstitialShowStep, c.target);
        EXPECT_EQ(gifts_, 0);
        EXPECT_EQ(View(), nullptr);
        EXPECT_TRUE(Audible());
    }
}

TEST_F(AdManagerTest, TheOccasionAtTheTargetShowsMutesGivesAndRedraws) {
    LogCapture log;
    AdManager& ads = Start(HouseAdBehaviour::Ok);
    SetLocal(2, 3);
    ads.Show_LocalPlay_InterstitialAd(gift_);  // 2 -> 3: only counts
    EXPECT_EQ(View(), nullptr);
    ads.Show_LocalPlay_InterstitialAd(gift_);  // due: shows
    EXPECT_TRUE(log.contains("Showing interstitial ad."));
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(gifts_, 1);  // at once, not after the close
    EXPECT_TRUE(Muted());
    EXPECT_EQ(settings_->current_LocalPlay_InterstitialStep, 0);
    EXPECT_GE(settings_->target_LocalPlay_InterstitialShowStep, settings_->minimun_LocalPlay_InterstitialShowStep);
    // The upper bound is exclusive: a minimum of 2 and a maximum of 5 allow new targets of 2, 3
    // and 4.
    EXPECT_LT(settings_->target_LocalPlay_InterstitialShowStep, settings_->maximun_LocalPlay_InterstitialShowStep);
}

TEST_F(AdManagerTest, TheAdClosesOnlyAfterItsCountdownThenSoundAndANewAdReturn) {
    LogCapture log;
    AdManager& ads = Start(HouseAdBehaviour::Ok);
    SetLocal(1, 1);
    ads.Show_LocalPlay_InterstitialAd(gift_);
    const auto shown = ads.LocalPlay_interstitialAd;
    HouseAdView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->canClose());
    EXPECT_FALSE(view->closeButton->activeSelf());
    // Calling the handler directly bypasses the inactive button, so the view itself has to refuse
    // the early close.
    view->OnCloseButton();  // too early: nothing happens
    Run(1.f);
    EXPECT_NE(View(), nullptr);
    EXPECT_TRUE(Muted());
    // Six seconds have now passed in total. The ad must still be up, since the end of the
    // countdown only permits closing and does not close it.
    Run(5.f);
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(View()->canClose());
    EXPECT_TRUE(View()->closeButton->activeSelf());
    View()->OnCloseButton();
    Run(0.1f);
    EXPECT_EQ(View(), nullptr);
    EXPECT_TRUE(Audible());
    EXPECT_TRUE(log.contains("Interstitial Ad full screen content closed."));
    ASSERT_NE(ads.LocalPlay_interstitialAd, nullptr);
    EXPECT_NE(ads.LocalPlay_interstitialAd, shown);  // reloaded
    EXPECT_TRUE(ads.LocalPlay_interstitialAd->CanShowAd());
}

TEST_F(AdManagerTest, AFailedLoadLeavesNoAdNoGiftAndTheCounterAtItsTarget) {
    LogCapture log;
    AdManager& ads = Start(HouseAdBehaviour::FailLoad);
    EXPECT_TRUE(log.contains("interstitial ad failed to load an ad with error : "));
    EXPECT_EQ(ads.LocalPlay_interstitialAd, nullptr);
    // Already due, so only the missing ad can stop the show. Because the counter stays at 3 of 3,
    // the next occasion is due again.
    SetLocal(3, 3);
    for (int i = 0; i < 2; ++i) {
        // Without this, the second pass could succeed on the first pass's message.
        log.clear();
        ads.Show_LocalPlay_InterstitialAd(gift_);
        EXPECT_TRUE(log.contains("Interstitial ad is not ready yet."));
        EXPECT_EQ(settings_->current_LocalPlay_InterstitialStep, 3);
        EXPECT_EQ(gifts_, 0);
        EXPECT_TRUE(Audible());
    }
}

TEST_F(AdManagerTest, AFailedShowRestoresTheSoundReloadsAndPaysNothing) {
    LogCapture log;
    AdManager& ads = Start(HouseAdBehaviour::FailShow);
    SetLocal(2, 2);
    const auto first = ads.LocalPlay_interstitialAd;
    ads.Show_LocalPlay_InterstitialAd(gift_);
    EXPECT_TRUE(log.contains("Showing interstitial ad."));
    EXPECT_TRUE(log.contains("Interstitial ad failed to open full screen content with error : "));
    EXPECT_TRUE(Audible());  // muted, then unmuted by the failure
    EXPECT_EQ(View(), nullptr);
    ASSERT_NE(ads.LocalPlay_interstitialAd, nullptr);
    EXPECT_NE(ads.LocalPlay_interstitialAd, first);
    // Unlike a failed load, a failed show uses up the occasion: the count starts again from 0.
    EXPECT_EQ(settings_->current_LocalPlay_InterstitialStep, 0);
    EXPECT_EQ(gifts_, 0);  // no ad was seen, so no gift
}

TEST_F(AdManagerTest, TheOnlineAdKeepsItsOwnCounterAndGivesNothing) {
    AdManager& ads = Start(HouseAdBehaviour::Ok);
    // The local counter is kept well short of its target, so the ad that appears can only come
    // from the online count: 0 of 1 becomes 1, and the next call finds 1 of 1 and shows.
    SetLocal(0, 4);
    settings_->current_Network_InterstitialStep = 0;
    settings_->target_Network_InterstitialShowStep = 1;
    ads.Show_NetworkPlay_InterstitialAd();
    EXPECT_EQ(settings_->current_Network_InterstitialStep, 1);
    EXPECT_EQ(View(), nullptr);
    ads.Show_NetworkPlay_InterstitialAd();
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(Muted());
    EXPECT_EQ(settings_->current_Network_InterstitialStep, 0);
    EXPECT_EQ(settings_->current_LocalPlay_InterstitialStep, 0);
    Run(6.f);
    View()->OnCloseButton();
    // No frame runs between the close and this check, so the sound must return within the close
    // itself.
    EXPECT_TRUE(Audible());
    EXPECT_NE(ads.NetworkPlay_interstitialAd, nullptr);
}

TEST_F(AdManagerTest, LeavingTheSceneWithAnAdOnScreenIsClean) {
    AdManager& ads = Start(HouseAdBehaviour::Ok);
    // Zero of zero counts as due, so the first call shows the ad.
    SetLocal(0, 0);
    ads.Show_LocalPlay_InterstitialAd(gift_);
    ASSERT_NE(View(), nullptr);
    scene_.reset();  // the view and the manager go in one teardown
    SUCCEED();
}

}  // namespace
}  // namespace rl

// The house ad on the real menu scene: restarts and home show it exactly when the local
// counter is due, each shown ad pays a medal gift with its thank-you, and the player closes
// the ad with its own button once the countdown has run.
#include <gtest/gtest.h>

#include "ads/AdManagerSettingSO.h"
#include "platform/ui/UiScreenReader.h"
#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "platform/ads/AdService.h"
#include "platform/ads/HouseAdView.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "support/MenuFixture.h"

namespace rl::test {
namespace {

class LocalRaceAd : public MenuFixture {
protected:
    static constexpr const char* kAd = "House Ad";
    bool RaceReady() const {
        const GameController* game = GameController::Instance;
        return game && game->gameControllerState == GameControllerState::ReadyToPlay && GamePlayCanvasManager::Instance &&
               GamePlayCanvasManager::Instance->isPlaying;
    }
    // Waits out the countdown, then the close button and the thank-you's OK, as a player would.
    void CloseAdAndThanks() {
        ASSERT_FALSE(Shown(std::string(kAd) + "/Close Button"));
        Run(5.2f);
        Click(std::string(kAd) + "/Close Button");
        Run(0.1f);
        ASSERT_FALSE(Shown(kAd));
        Click("Messenger/Single Ok Messenger/Panel/OK Button");
    }
};

TEST_F(LocalRaceAd, RestartsAndHomeShowTheAdWhenTheCounterIsDueAndPayAGift) {
    auto settings = AdManagerSettingSO::GetLocalFile();
    settings->minimun_LocalPlay_InterstitialShowStep = 2;
    settings->maximun_LocalPlay_InterstitialShowStep = 5;
    Open();
    Click(play().BattleRaceButton->GetComponent<Button>());
    ASSERT_TRUE(RunUntil([&] { return RaceReady(); }, 5.f));
    int shown = 0;
    for (int occasion = 0; occasion < 10; ++occasion) {
        SCOPED_TRACE(testing::Message() << "occasion " << occasion);
        const bool home = occasion == 9;
        const bool due = settings->current_LocalPlay_InterstitialStep >= settings->target_LocalPlay_InterstitialShowStep;
        const int current = settings->current_LocalPlay_InterstitialStep;
        const int medals = saves().playerData().getMedal();
        Click(home ? "Race Screen/Home Button" : "Race Screen/Restart Button");
        EXPECT_EQ(Shown(kAd), due);
        if (due) {
            ++shown;
            EXPECT_EQ(settings->current_LocalPlay_InterstitialStep, 0);
            const int gift = saves().playerData().getMedal() - medals;
            EXPECT_GE(gift, settings->min_Medal_Gift);
            EXPECT_LT(gift, settings->max_Medal_Gift);
            EXPECT_EQ(TextAt(std::string(kTop) + "Medal Pill/Medal Text"), std::to_string(medals + gift));
            EXPECT_EQ(TextAt("Messenger/Single Ok Messenger/Panel/Header/Header Text"), "THANK YOU SO MUCH!");
            EXPECT_EQ(TextAt("Messenger/Single Ok Messenger/Panel/Text"),
                      "You have watched an advertisenment of our. \n Sending you <b>" + std::to_string(gift) +
                          " medal</b> as a gift!");
            CloseAdAndThanks();
        } else {
            EXPECT_EQ(settings->current_LocalPlay_InterstitialStep, current + 1);
            EXPECT_EQ(saves().playerData().getMedal(), medals);
        }
        if (!home) {
            ASSERT_TRUE(RunUntil([&] { return RaceReady(); }, 5.f));
        }
    }
    EXPECT_GE(shown, 2);  // targets of 2 to 4 come round at least twice in ten occasions
    ASSERT_TRUE(RunUntil([&] { return canvas().mainState == MainState::PlayState && Shown(std::string(kPlay) + "Select Mode"); }, 3.f));
    saves().Reload_PlayerData();
    EXPECT_GT(saves().playerData().getMedal(), 50);  // the gifts were saved
}

// Tapped as a player does from a fresh start, with the ad settings as they ship: the first ad
// comes on the third restart; one that fails to show pays nothing and thanks nobody.
TEST_F(LocalRaceAd, TheThirdRestartShowsTheFirstAdAndOnlyAShownAdPaysTheGift) {
    struct Case {
        HouseAdBehaviour ads;
        bool paid;
    };
    for (const Case c : {Case{HouseAdBehaviour::Ok, true}, Case{HouseAdBehaviour::FailShow, false}}) {
        SCOPED_TRACE(c.paid ? "ads ok" : "ads fail to show");
        Resources::Clear();
        scene_ = std::make_unique<Scene>();
        scene_->System<AdService>().UseHouseAds(c.ads);
        ASSERT_TRUE(Templates::LoadScene(*scene_, "main"));
        std::string error;
        auto script = ParseUiScript("wait-state PlayState\ntap \"BATTLE RACE\"\nwait-state GamePlayState\nwait 3\n"
                                    "tap-path Race Screen/Restart Button\nwait 3\ntap-path Race Screen/Restart Button\nwait 3\n",
                                    "restarts.txt", error);
        ASSERT_TRUE(script) << error;
        UiScriptPlayer twice(*scene_, std::move(*script), false);
        ASSERT_EQ(twice.RunHeadless(kMenuFrame), 0) << twice.message();
        EXPECT_FALSE(Shown(kAd));
        const int medals = saves().playerData().getMedal();
        script = ParseUiScript("tap-path Race Screen/Restart Button\nwait 0.5\n", "third.txt", error);
        UiScriptPlayer third(*scene_, std::move(*script), false);
        ASSERT_EQ(third.RunHeadless(kMenuFrame), 0) << third.message();
        EXPECT_EQ(Shown(kAd), c.paid);
        EXPECT_EQ(UiScreenReader(scene_->System<UiSystem>()).HasText("THANK YOU SO MUCH!"), c.paid);
        EXPECT_EQ(saves().playerData().getMedal() > medals, c.paid);
        scene_.reset();
    }
}

}  // namespace
}  // namespace rl::test

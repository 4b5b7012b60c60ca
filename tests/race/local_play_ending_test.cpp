// The result panel of an offline race: its texts, and the coins it pays into the purse.
#include <gtest/gtest.h>

#include "economy/GameMathf.h"
#include "economy/SaveLoadSystem.h"
#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "platform/core/GameObject.h"
#include "race/LocalPlayEndingUI.h"
#include "support/RaceFixture.h"

namespace rl {
namespace {

// Tests either hand `SetUI` a made-up `RaceResult` or ride a race to its finish, then compare the
// panel's texts, `paidCoins()` and the purse. The coins move inside `SetUI`, so each paying test
// reads `Balance()` beforehand and checks the difference, whatever the purse held at the start.
class ResultPanel : public test::RaceFixture {
protected:
    // Switches the panel on as a side effect, so a test that checks whether the race itself opened
    // the panel has to fetch the component directly instead.
    LocalPlayEndingUI& Panel() {
        screen()->LocalPlayEndingPannel->SetActive(true);
        return *screen()->LocalPlayEndingPannel->GetComponent<LocalPlayEndingUI>();
    }
    static int64_t Balance() { return SaveLoadSystem::Instance->playerData().getMoney(); }
    // A reward curve that pays `coins` for any points.
    static std::shared_ptr<WheeliePointRewardSO> Bonus(float coins) {
        auto reward = std::make_shared<WheeliePointRewardSO>();
        // One key with flat tangents makes the curve constant, so the bonus doesn't depend on the
        // points a test puts in its result.
        const std::string json = R"({"rewardOn_WP":{"keys":[{"time":0,"value":)" + std::to_string(coins) +
                                 R"(,"inTangent":0,"outTangent":0}]}})";
        // A fatal ASSERT_ needs a void function, and this one returns the reward, so a failed
        // parse is recorded and the test carries on.
        EXPECT_TRUE(FromJson(json, *reward));
        return reward;
    }
};

TEST_F(ResultPanel, ALostRaceWithoutPointsPaysNothing) {
    LocalRaceSetup setup;
    setup.missionIndex = 1;  // 402.3 m
    Prepare(setup);
    LocalPlayEndingUI& panel = Panel();
    const int64_t before = Balance();
    // Only time and speed are set; the win flag and the points keep their defaults, which stand
    // for a lost race without points.
    RaceResult r;
    r.time = 16.25f;
    r.speed = 144.6f;
    panel.SetUI(r, game()->missionItem());
    EXPECT_EQ(panel.shown().headerLabel, "MISSION FAIL");
    EXPECT_EQ(panel.shown().missionReward, "0");
    EXPECT_EQ(panel.paidCoins(), 0);
    EXPECT_EQ(Balance(), before);
    EXPECT_EQ(panel.shown().time, "16.25<size=18>s</size>");
    EXPECT_EQ(panel.shown().speed, "145<size=18> km/h</size>");
    EXPECT_EQ(panel.shown().racePoint, "0");
    EXPECT_EQ(panel.shown().distance, "402m");
}

TEST_F(ResultPanel, TheWheelieBonusIsTruncatedAndPaidWinOrLose) {
    Prepare();
    LocalPlayEndingUI& panel = Panel();
    // 12.9 tells truncation from rounding: the panel must pay 12, where rounding would give 13.
    panel.wheeliePointRewardSO = Bonus(12.9f);
    const int64_t before = Balance();
    RaceResult r;
    r.RacePoint = 80.f;
    panel.SetUI(r, game()->missionItem());
    EXPECT_EQ(panel.paidCoins(), 12);
    EXPECT_EQ(panel.shown().missionReward, "+12");
    EXPECT_EQ(Balance(), before + 12);
    EXPECT_EQ(panel.shown().playerMoney, GameMathf::ToMoneyString(before + 12));
}

TEST_F(ResultPanel, AWonMissionPaysItsRewardPlusTheBonus) {
    LocalRaceSetup setup;
    setup.missionType = MissionType::RacePointRequest;
    Prepare(setup);
    LocalPlayEndingUI& panel = Panel();
    panel.wheeliePointRewardSO = Bonus(40.f);
    MissionItem mission = game()->missionItem();
    const int32_t reward = *mission.getRewardCoin();
    // With a zero reward the sums below would hold even if only the bonus were paid.
    ASSERT_GT(reward, 0);
    const int64_t before = Balance();
    RaceResult r;
    // Exactly the target, but the win comes from the flag set next to it.
    r.RacePoint = mission.racePointTarget();
    r.isWin = true;
    panel.SetUI(r, mission);
    EXPECT_EQ(panel.shown().headerLabel, "MISSION COMPLETE!");
    EXPECT_EQ(panel.paidCoins(), reward + 40);
    EXPECT_EQ(Balance(), before + reward + 40);
    EXPECT_EQ(panel.shown().missionReward, "+" + GameMathf::ToMoneyString(int64_t(reward + 40)));
}

TEST_F(ResultPanel, AFinishedRacePaysOnceThroughTheRaceScreen) {
    Prepare();
    const int64_t before = Balance();
    player()->SetToFightState();
    Run(0.5f);
    player()->OnCanVachDich();
    // The second crossing must not pay again: the purse may grow only by the single amount in
    // `paidCoins()`.
    player()->OnCanVachDich();
    // Fetched without `Panel()`, which would activate the panel and make the `activeSelf` check
    // below pass by itself.
    auto& panel = *screen()->LocalPlayEndingPannel->GetComponent<LocalPlayEndingUI>();
    EXPECT_TRUE(screen()->LocalPlayEndingPannel->activeSelf());
    EXPECT_EQ(panel.shown().headerLabel, "MISSION COMPLETE!");
    EXPECT_GT(panel.paidCoins(), 0);
    EXPECT_EQ(Balance(), before + panel.paidCoins());
}

// Our own row, ridden for real: the rival's time and the gap once it is over the line (a
// rival still riding when the panel comes up is shown when it finishes); a training shows the
// points it asked for.
TEST_F(ResultPanel, ShowsTheRivalsTimeAndTheGapOrThePointsAsked) {
    Prepare();
    std::string error;
    auto plan = ParseRaceDriver("builtin:good", error);
    ASSERT_TRUE(plan) << error;
    scene_->CreateGameObject("Race Driver").AddComponent<RaceDriver>().plan = *plan;
    auto& panel = *screen()->LocalPlayEndingPannel->GetComponent<LocalPlayEndingUI>();
    // Both conditions are needed, as the panel can open while the rival is still riding and
    // `aiRaceTime()` is still negative.
    ASSERT_TRUE(RunUntil([&] { return screen()->LocalPlayEndingPannel->activeSelf() && game()->aiRaceTime() >= 0.f; }, 60.f));
    // One more frame lets the open panel take up the rival's time.
    scene_->Tick(test::kFrame);
    // Rival minus player, so a win gives a positive gap: 12.50 s against 13.10 s reads +0.60 s.
    const float gap = game()->aiRaceTime() - game()->missionRaceResult().time;
    ASSERT_TRUE(game()->missionRaceResult().isWin);
    EXPECT_EQ(panel.shown().rivalCaption, "<b>RIVAL</b> <size=16>" + game()->missionItem().getAiLevelLabel() + "</size>");
    EXPECT_EQ(panel.shown().rival, FormatFixed(game()->aiRaceTime(), 2) + "<size=18>s</size> <size=20><color=#2EE66B>+" +
                                       FormatFixed(gap, 2) + " s</color></size>");

    Fresh();
    LocalRaceSetup training;
    training.missionType = MissionType::RacePointRequest;
    training.missionIndex = 0;
    Prepare(training);
    RaceResult r;
    r.time = 12.f;
    // No rival's time is involved here; the row takes its caption and number from the mission,
    // even for a lost run.
    Panel().SetUI(r, game()->missionItem());
    EXPECT_EQ(Panel().shown().rivalCaption, "<b>POINTS ASKED</b>");
    EXPECT_EQ(Panel().shown().rival, FormatFixed(game()->missionItem().racePointTarget(), 0));
}

}  // namespace
}  // namespace rl

// Ghosts and replays as a player meets them: a first battle race from the menus is a NEW
// BEST; GHOST races the same mission again beside it; REPLAY shows the run in the viewer,
// whose buttons and scrubber move through it; CLOSE goes back to the menu. And the headless
// tool: a good rider against the ghost of a mouse rider leaves the ghost behind.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/LocalRace.h"
#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "platform/core/Log.h"
#include "race/GameController.h"
#include "race/replay/GhostRaceView.h"
#include "race/replay/GhostRider.h"
#include "race/replay/RaceTape.h"
#include "race/replay/RecordingLibrary.h"
#include "race/replay/RecordingTimeline.h"
#include "race/replay/ReplayViewer.h"
#include "support/MenuFixture.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

class GhostRace : public test::MenuFixture {
protected:
    int Play(const std::string& text) {
        std::string error;
        auto script = ParseUiScript(text, "ghost.txt", error);
        EXPECT_TRUE(script) << error;
        if (!script) return -1;
        UiScriptPlayer player(*scene_, std::move(*script), false);
        const int code = player.RunHeadless(kMenuFrame);
        EXPECT_EQ(code, 0) << player.message();
        return code;
    }
};

TEST_F(GhostRace, NewBestThenGhostThenReplayFromTheResultPanel) {
    scene_ = std::make_unique<Scene>();
    ASSERT_TRUE(Templates::LoadScene(*scene_, "main"));
    std::string error;
    scene_->CreateGameObject("Race Driver").AddComponent<RaceDriver>().plan = *ParseRaceDriver("builtin:good", error);

    // The first finished run of a mission is its best.
    Play("wait-state PlayState\ntap \"BATTLE RACE\"\nwait-state GamePlayState\nwait 45\nexpect-text \"NEW BEST\"\n");
    ASSERT_NE(RaceTape::Instance, nullptr);
    const RaceRecording first = RaceTape::Instance->recording();
    ASSERT_TRUE(first.result.finished);

    // GHOST: the same mission again, the best beside the player, the gap on screen.
    Play("tap \"GHOST\"\nwait 6\nexpect-text \"GHOST\"\n");
    const GhostRider* ghost = GhostRider::Instance;
    ASSERT_NE(ghost, nullptr);
    ASSERT_TRUE(ghost->gap());
    EXPECT_FLOAT_EQ(ghost->recording->result.time, first.result.time);
    Play("wait 45\nexpect-text \"BALANCE\"\n");
    // The same rider rides the same run, level with the ghost within the frame its start fell
    // in; only a faster one is a new best.
    ASSERT_TRUE(GhostRider::Instance && GhostRider::Instance->gap());
    const float gap = *GhostRider::Instance->gap();
    EXPECT_NEAR(gap, 0.f, 0.02f);
    EXPECT_EQ(RaceTape::Instance->newBest(), gap < 0.f);

    // REPLAY: the viewer on the run just finished; its buttons answer, the scrubber seeks.
    Play("tap \"REPLAY\"\nexpect-text \"PAUSE\"\nexpect-text \"GEAR\"\ntap \"PAUSE\"\nexpect-text \"PLAY\"\n"
         "tap \"x0.25\"\nexpect-text \"x1\"\n");
    ReplayViewer* viewer = ReplayViewer::Instance;
    ASSERT_TRUE(viewer && viewer->isOpen());
    EXPECT_TRUE(viewer->paused());
    const float paused = viewer->raceTime();
    Play("wait 1\n");
    EXPECT_FLOAT_EQ(viewer->raceTime(), paused);
    Play("drag 400 668 925 668 0.3\nwait 0.1\n");  // the scrubber's handle to the end
    EXPECT_NEAR(viewer->raceTime(), EndTime(viewer->isOpen() ? RaceTape::Instance->recording() : first), 0.6f);
    Play("tap \"RESTART\"\nwait 1\n");
    EXPECT_FALSE(viewer->paused());
    EXPECT_LT(viewer->raceTime(), 0.5f);  // a second of slow motion from the lead-in
    // A recording dropped into the folder is watched too; a damaged one is passed over, told once.
    RaceRecording dropped = first;
    dropped.result.time = 99.f;
    ASSERT_TRUE(WriteRecordingFile(data_.path() / "replays" / "zz-dropped.rlrec", dropped, error)) << error;
    std::ofstream(data_.path() / "replays" / "zzz-damaged.rlrec") << "RLRC and then nothing";
    LogCapture log;
    Play("tap \"NEXT RUN\"\nwait 0.1\n");
    ASSERT_TRUE(viewer->recording());
    EXPECT_FLOAT_EQ(viewer->recording()->result.time, 99.f);
    EXPECT_TRUE(log.contains("zzz-damaged.rlrec"));
    Play("tap \"NEXT RUN\"\nwait 0.1\n");
    EXPECT_NE(viewer->recording()->result.time, 99.f);
    Play("tap \"CLOSE\"\nwait-state PlayState\n");
    EXPECT_FALSE(viewer->isOpen());
}

TEST_F(GhostRace, TheMissionsListOffersTheGhostOfAMissionOnceItHasABestRun) {
    scene_ = std::make_unique<Scene>();
    ASSERT_TRUE(Templates::LoadScene(*scene_, "main"));
    std::string error;
    scene_->CreateGameObject("Race Driver").AddComponent<RaceDriver>().plan = *ParseRaceDriver("builtin:good", error);
    Play("wait-state PlayState\ntap \"WHEELIE TRAINING\"\ntap \"1.\"\nexpect-text \"START\"\nwait 0.5\n");
    EXPECT_EQ(GhostRider::Instance, nullptr);
    const GameObject* ghostButton = scene_->Find("Menu Canvas/Play State Pannel/Play Mission/Mission Content Pannel/Ghost Button/Button");
    ASSERT_NE(ghostButton, nullptr);
    EXPECT_FALSE(ghostButton->activeInHierarchy()) << "no best run yet";
    Play("tap \"START\"\nwait-state GamePlayState\nwait 30\nexpect-text \"BALANCE\"\n"
         "tap-path Race Screen/Home Button\nwait-state PlayState\n"
         "tap \"WHEELIE TRAINING\"\ntap \"1.\"\ntap \"GHOST\"\nwait-state GamePlayState\nwait 6\n");
    ASSERT_NE(GhostRider::Instance, nullptr);
    EXPECT_EQ(GhostRider::Instance->recording->header.kind, RecordedRaceKind::WheelieTraining);
}

TEST(GhostRaceTool, AGoodRiderLeavesTheGhostOfAMouseRiderBehind) {
    test::TempFolder folder;
    const std::string mouse = (folder.path() / "mouse.rlrec").string();
    auto [code, out] = test::RunRevline("sim race --mission battle:1 --driver builtin:mouse --seed 1 --record '" + mouse + "'");
    ASSERT_EQ(code, 0) << out;
    auto [code2, out2] = test::RunRevline("sim race --mission battle:1 --driver builtin:good --seed 1 --ghost '" + mouse + "' --json");
    ASSERT_EQ(code2, 0) << out2;
    const nlohmann::json race = nlohmann::json::parse(out2.substr(out2.find('{')));
    const float time = race["raceResult"]["time"].get<float>();
    const float ghostTime = race["ghost"]["time"].get<float>();
    EXPECT_GT(ghostTime, time);
    EXPECT_FLOAT_EQ(race["ghost"]["gap"].get<float>(), time - ghostTime);

    // The viewer from the command line: the file, or a folder's newest; CLOSE ends the run.
    const std::string script = folder.Write("close.txt", "expect-text \"REPLAY\"\nexpect-text \"KM/H\"\ntap \"CLOSE\"\n").string();
    for (const std::string& target : {mouse, folder.path().string()}) {
        auto [viewed, said] = test::RunRevline("--headless --data-dir '" + (folder.path() / "data").string() + "' --replay '" +
                                               target + "' --ui-script '" + script + "'");
        EXPECT_EQ(viewed, 0) << said;
    }
    auto [refused, why] = test::RunRevline("--headless --replay '" + script + "'");
    EXPECT_EQ(refused, 2);
    EXPECT_NE(why.find("not a RevLine race recording"), std::string::npos) << why;
    EXPECT_EQ(GhostRaceView::GapText_(-0.23f), "<color=#2EE66B>\u22120.23 s</color>");
    EXPECT_EQ(GhostRaceView::GapText_(0.41f), "<color=#FF5A4F>+0.41 s</color>");
}

}  // namespace
}  // namespace rl

// The missions list marks a wheelie training the player has completed: nothing on a new
// profile, DONE on the row once the scripted rider has reached the training's points, also
// after the game starts again; the note lives in a file of its own beside the saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/LocalRace.h"
#include "economy/CompletedTrainings.h"
#include "frontend/MissionItemUI.h"
#include "frontend/PlayMissionCanvasController.h"
#include "platform/core/Transform.h"
#include "support/MenuFixture.h"

namespace rl {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MissionDoneMark : public test::MenuFixture {
protected:
    // The rows of the list on screen and whether each shows its DONE mark.
    std::vector<bool> MarksShown() const {
        std::vector<bool> marks;
        const auto* list = scene_->FindObjectOfType<PlayMissionCanvasController>();
        if (!list || !list->MissionListContent) return marks;
        for (Transform* child : list->MissionListContent->transform().children())
            if (const auto* row = child->gameObject().GetComponent<MissionItemUI>(); row && child->gameObject().activeInHierarchy())
                marks.push_back(row->doneMark && row->doneMark->activeInHierarchy());
        return marks;
    }
};

TEST_F(MissionDoneMark, ACompletedTrainingShowsDoneOnItsRowAndOnlyThere) {
    Open();
    ASSERT_EQ(Play("tap \"WHEELIE TRAINING\"\nexpect-text \"1.\"\n"), 0);
    const std::vector<bool> fresh = MarksShown();
    ASSERT_GE(fresh.size(), 2u);
    EXPECT_EQ(fresh, std::vector<bool>(fresh.size(), false));

    // The first training is one the scripted rider completes (the second it does not).
    std::string error;
    auto plan = ParseRaceDriver("builtin:good", error);
    ASSERT_TRUE(plan) << error;
    scene_->CreateGameObject("Race Driver").AddComponent<RaceDriver>().plan = *plan;
    ASSERT_EQ(Play("tap \"1.\"\ntap \"START\"\nwait-state GamePlayState\nwait 30\nexpect-text \"BALANCE\"\n"
                   "tap-path Race Screen/Home Button\nwait-state PlayState\ntap \"WHEELIE TRAINING\"\n"
                   "expect-text \"\u2713 DONE\"\n"),
              0);
    const std::vector<bool> after = MarksShown();
    ASSERT_EQ(after.size(), fresh.size());
    EXPECT_TRUE(after[0]);
    EXPECT_EQ(std::vector<bool>(after.begin() + 1, after.end()), std::vector<bool>(after.size() - 1, false));
    EXPECT_TRUE(std::filesystem::exists(data_.path() / CompletedTrainings::kFileName));

    // The next start of the game reads it back.
    scene_.reset();
    Open();
    ASSERT_EQ(Play("tap \"WHEELIE TRAINING\"\nexpect-text \"\u2713 DONE\"\n"), 0);
    EXPECT_TRUE(MarksShown().at(0));
}

TEST(CompletedTrainingsFile, KeepsWhatWasNotedAndSkipsLinesItDidNotWrite) {
    test::TempFolder folder;
    const auto file = folder.path() / CompletedTrainings::kFileName;
    std::string error;
    {
        CompletedTrainings done(file);
        EXPECT_FALSE(done.IsDone(2, 1));
        ASSERT_TRUE(done.MarkDone(2, 1, error)) << error;
        ASSERT_TRUE(done.MarkDone(0, 3, error)) << error;
    }
    folder.Write(std::string(CompletedTrainings::kFileName),
                 ReadAll(file) + "bike0-wheelie../../x\n\xff\xfe garbage\nbike1-wheelie2\r\n");
    const CompletedTrainings again(file);
    EXPECT_TRUE(again.IsDone(2, 1));
    EXPECT_TRUE(again.IsDone(0, 3));
    EXPECT_TRUE(again.IsDone(1, 2));
    EXPECT_FALSE(again.IsDone(1, 1));
    EXPECT_FALSE(again.IsDone(-1, 0));
}

}  // namespace
}  // namespace rl

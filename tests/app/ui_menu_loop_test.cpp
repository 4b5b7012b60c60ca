// The game played from its menus by the scripted player: play menu -> wheelie training -> the
// first mission -> start, ridden by the built-in driver, the result, home; the reward shows in
// the top bar, is in the save afterwards and greets the next start of the game. Also the
// command line's handling of scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/LocalRace.h"
#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "economy/GameMathf.h"
#include "race/GamePlayCanvasManager.h"
#include "race/LocalPlayEndingUI.h"
#include "support/MenuFixture.h"
#include "support/RunProgram.h"

namespace rl {
namespace {

constexpr const char* kLoop = R"(# a wheelie training mission from the menus and back
wait-state PlayState
expect-text "10,000"
tap "WHEELIE TRAINING"
tap "1."
tap "START"
wait-state GamePlayState
wait 30
expect-text "BALANCE"
tap-path Race Screen/Home Button
wait-state PlayState
expect-text "BATTLE RACE"
)";

// The coins of the profile in `revline sim save --dump` of a data folder (-1 when missing).
long long DumpedCoins(const std::filesystem::path& data) {
    auto [code, out] = test::RunRevline("sim save --dump --data-dir '" + data.string() + "'");
    EXPECT_EQ(code, 0) << out;
    const nlohmann::json dump = nlohmann::json::parse(out, nullptr, false);
    if (!dump.is_object()) return -1;
    for (const auto& file : dump["files"])
        if (file["file"] == "/SystemSetting.Pistora") {
            long long coins = 0;
            for (const auto& digit : file["members"]["coinArray"]) coins = coins * 10 + digit.get<long long>();
            return coins;
        }
    return -1;
}

std::string WriteScript(const test::TempFolder& folder, const std::string& name, const std::string& text) {
    return folder.Write(name, text).string();
}

class MenuLoop : public test::MenuFixture {};

TEST_F(MenuLoop, WheelieMissionFromTheMenusPaysIntoTheTopBar) {
    scene_ = std::make_unique<Scene>();
    ASSERT_TRUE(Templates::LoadScene(*scene_, "main"));
    std::string error;
    auto plan = ParseRaceDriver("builtin:good", error);
    ASSERT_TRUE(plan) << error;
    scene_->CreateGameObject("Race Driver").AddComponent<RaceDriver>().plan = *plan;
    auto script = ParseUiScript(kLoop, "loop.txt", error);
    ASSERT_TRUE(script) << error;
    UiScriptPlayer player(*scene_, std::move(*script), false);
    ASSERT_EQ(player.RunHeadless(kMenuFrame), 0) << player.message();

    const auto* ending = GamePlayCanvasManager::Instance->LocalPlayEndingPannel->GetComponent<LocalPlayEndingUI>();
    ASSERT_NE(ending, nullptr);
    EXPECT_GT(ending->paidCoins(), 0);
    const int64_t expected = 10000 + ending->paidCoins();
    EXPECT_EQ(saves().playerData().getMoney(), expected);
    EXPECT_EQ(TextAt(std::string(kTop) + "Money Pill/Money Text"), GameMathf::ToMoneyString(expected));
    EXPECT_EQ(canvas().mainState, MainState::PlayState);
}

TEST_F(MenuLoop, TheDriverRidesABattleRaceAndItsRestartToo) {
    scene_ = std::make_unique<Scene>();
    ASSERT_TRUE(Templates::LoadScene(*scene_, "main"));
    std::string error;
    auto plan = ParseRaceDriver("builtin:good", error);
    ASSERT_TRUE(plan) << error;
    scene_->CreateGameObject("Race Driver").AddComponent<RaceDriver>().plan = *plan;
    // Each race is only over once the driver has started it: a restart that it did not ride
    // would never reach the result.
    auto script = ParseUiScript("wait-state PlayState\ntap \"BATTLE RACE\"\nwait-state GamePlayState\nwait 40\n"
                                "expect-text \"BALANCE\"\ntap-path Race Screen/Restart Button\nwait 40\n"
                                "expect-text \"BALANCE\"\ntap-path Race Screen/Home Button\nwait-state PlayState\n",
                                "battle.txt", error);
    ASSERT_TRUE(script) << error;
    UiScriptPlayer player(*scene_, std::move(*script), false);
    EXPECT_EQ(player.RunHeadless(kMenuFrame), 0) << player.message();
}

TEST(UiScriptCommandLine, MenuRaceLoopIsSavedAndTheNextStartShowsTheCoins) {
    test::TempFolder data, scripts;
    const std::string dir = "--data-dir '" + data.path().string() + "'";
    auto [code, out] = test::RunRevline("--headless " + dir + " --driver builtin:good --ui-script '" +
                                        WriteScript(scripts, "loop.txt", kLoop) + "'");
    ASSERT_EQ(code, 0) << out;
    const long long coins = DumpedCoins(data.path());
    EXPECT_GT(coins, 10000);
    // A second start of the game shows them in the top bar.
    const std::string again = "wait-state PlayState\nexpect-text \"" + GameMathf::ToMoneyString(int64_t(coins)) + "\"\n";
    auto [code2, out2] = test::RunRevline("--headless " + dir + " --ui-script '" + WriteScript(scripts, "again.txt", again) + "'");
    EXPECT_EQ(code2, 0) << out2;
    EXPECT_EQ(DumpedCoins(data.path()), coins);
}

TEST(UiScriptCommandLine, FailuresAndMalformedScriptsHaveTheirExitCodes) {
    test::TempFolder data, scripts;
    const std::string dir = "--headless --data-dir '" + data.path().string() + "' --ui-script '";
    // A failed expectation: 3, naming the line and what was on screen instead.
    auto [code, out] = test::RunRevline(dir + WriteScript(scripts, "a.txt", "wait-state PlayState\nexpect-text \"GARAGE FULL\"\n") + "'");
    EXPECT_EQ(code, 3) << out;
    EXPECT_NE(out.find("a.txt:2: expect-text: \"GARAGE FULL\" is not on screen; visible: "), std::string::npos) << out;
    EXPECT_NE(out.find("\"BATTLE RACE\""), std::string::npos) << out;
    // A malformed line: 2, and nothing ran (no save was made in a fresh folder).
    test::TempFolder fresh;
    auto [code2, out2] = test::RunRevline("--headless --data-dir '" + fresh.path().string() + "' --ui-script '" +
                                          WriteScript(scripts, "b.txt", "tap \"PLAY\"\ntap-at 2000 10\n") + "'");
    EXPECT_EQ(code2, 2) << out2;
    EXPECT_NE(out2.find("b.txt:2: the point 2000 10 is off the 1280x720 screen"), std::string::npos) << out2;
    EXPECT_FALSE(std::filesystem::exists(fresh.path() / "SystemSetting.Pistora"));
    // Screenshots need a window; a missing file and a bad driver are refused too.
    auto [code3, out3] = test::RunRevline(dir + WriteScript(scripts, "c.txt", "screenshot x.png\n") + "'");
    EXPECT_EQ(code3, 2) << out3;
    EXPECT_NE(out3.find("c.txt:1: screenshot needs a window"), std::string::npos) << out3;
    auto [code4, out4] = test::RunRevline(dir + (scripts.path() / "missing.txt").string() + "'");
    EXPECT_EQ(code4, 2) << out4;
    EXPECT_NE(out4.find("cannot be read"), std::string::npos) << out4;
    auto [code5, out5] = test::RunRevline(dir + WriteScript(scripts, "d.txt", "quit\n") + "' --driver builtin:fast");
    EXPECT_EQ(code5, 2) << out5;
    EXPECT_NE(out5.find("unknown driver 'builtin:fast'"), std::string::npos) << out5;
}

}  // namespace
}  // namespace rl

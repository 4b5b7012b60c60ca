// A pad in a real window (Xvfb and Mesa here; skipped without a display): the scripted
// player plugs in SDL's virtual joystick, whose buttons and axes come back through SDL's
// controller events and the window's pad handling, and rides a race to the finish, with a
// pause on the pad's Start on the way. The hint and the pause panel are photographed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/render/Image.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

TEST(RenderUiScriptPad, AVirtualPadRidesARaceThroughTheWindowAndPausesOnStart) {
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("REVLINE_REQUIRE_DISPLAY")) FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }
    test::TempFolder data, files;
    const std::filesystem::path hint = files.path() / "hint.png", pause = files.path() / "pause.png";
    const std::string script = files.Write("ride.txt", "tap \"FIGHT\"\n"
                                                       "wait 0.4\n"
                                                       "screenshot " + hint.string() + "\n"
                                                       "pad hold lefttrigger 1\n"
                                                       "pad hold righttrigger 1\n"
                                                       "wait 3.2\n"
                                                       "pad release lefttrigger\n"
                                                       "wait 1.5\n"
                                                       "pad press a\n"
                                                       "wait 1.5\n"
                                                       "pad press start\n"
                                                       "wait 0.3\n"
                                                       "expect-text \"RESUME\"\n"
                                                       "screenshot " + pause.string() + "\n"
                                                       "pad press start\n"
                                                       "pad press a\n"
                                                       "wait 1.5\n"
                                                       "pad press a\n"
                                                       "wait 1.5\n"
                                                       "pad press a\n"
                                                       "wait 2\n"
                                                       "pad press a\n"
                                                       "wait 14\n"
                                                       "expect-text \"MISSION COMPLETE!\"\n").string();
    // A small window at 30 frames a second: the race is the same, the software renderer's share far smaller.
    auto [code, out] = test::RunRevline("--width 640 --height 360 --no-msaa --no-shadows --frame-time 0.0333333 "
                                        "--race --bike 0 --mission battle:1 --seed 1 --data-dir '" +
                                        data.path().string() + "' --ui-script '" + script + "'");
    ASSERT_EQ(code, 0) << out;
    std::ifstream log(data.path() / "revline.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("game controller connected"), std::string::npos);

    // The first hint, orange, over the clutch button at the bottom left (rows from the top).
    const auto hintShot = LoadImageFile(hint.string());
    ASSERT_TRUE(hintShot);
    const glm::u8vec4 orange = hintShot->At(40, 232);
    EXPECT_GT(orange.x, 200);
    EXPECT_GT(orange.y, 90);
    EXPECT_LT(orange.z, 60);
    // The pause panel's RESUME, green, left of its label in the middle.
    const auto pauseShot = LoadImageFile(pause.string());
    ASSERT_TRUE(pauseShot);
    const glm::u8vec4 green = pauseShot->At(236, 147);
    EXPECT_LT(green.x, 80);
    EXPECT_GT(green.y, 120);
    EXPECT_LT(green.z, 120);
}

}  // namespace
}  // namespace rl

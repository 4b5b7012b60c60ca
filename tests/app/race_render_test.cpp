// A race frame really drawn: the game renders a race a moment before the start under Xvfb
// and the picture has the track's colours and the player's bike standing out from the road.
// (Runs with the other Render* tests under xvfb-run.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/render/Image.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

int Difference(glm::u8vec4 a, glm::u8vec4 b) {
    return std::abs(int(a.x) - int(b.x)) + std::abs(int(a.y) - int(b.y)) + std::abs(int(a.z) - int(b.z));
}

TEST(RenderRace, ARaceFrameShowsTheTrackAndThePlayersBike) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        if (std::getenv("REVLINE_REQUIRE_DISPLAY")) FAIL() << "no display";
        GTEST_SKIP() << "no display to render on; run under xvfb-run";
    }
    test::TempFolder folder;
    const std::string shot = (folder.path() / "race.png").string();
    auto [code, out] = test::RunRevline("--screenshot '" + shot + "' --frames 60 --width 640 --height 360 --race --bike 0 " +
                                        "--mission battle:1 --seed 1 --track 2 --daytime 1 --data-dir '" +
                                        (folder.path() / "data").string() + "'");
    ASSERT_EQ(code, 0) << out;
    const auto image = LoadImageFile(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 640);

    std::set<uint32_t> colours;
    for (int y = 0; y < image->height; y += 2)
        for (int x = 0; x < image->width; x += 2) {
            const auto p = image->At(x, y);
            colours.insert(uint32_t(p.x) << 16 | uint32_t(p.y) << 8 | p.z);
        }
    EXPECT_GT(colours.size(), 2000u) << "a flat or empty picture";

    // The chase camera sits behind the player's bike: the middle of the lower half is the bike
    // and its rider, unlike the bare road beside them.
    const glm::u8vec4 road = image->At(192, 330);
    int differing = 0, total = 0;
    for (int y = 170; y < 270; ++y)
        for (int x = 300; x < 340; ++x, ++total)
            if (Difference(image->At(x, y), road) > 60) ++differing;
    EXPECT_GT(differing, total / 3) << "the bike is not where the chase camera should show it";
}

}  // namespace
}  // namespace rl

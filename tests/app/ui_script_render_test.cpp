// The scripted player in a real window (Xvfb and Mesa here; skipped without a display): taps
// arrive through the window's input path, and a screenshot step writes the frame it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/render/Image.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

TEST(RenderUiScript, RiderScreenIsTappedInAWindowAndPhotographed) {
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("REVLINE_REQUIRE_DISPLAY")) FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }
    test::TempFolder data, files;
    const std::filesystem::path shot = files.path() / "rider.png";
    const std::string script = files.Write("rider.txt", "wait-state PlayState\n"
                                                        "tap \"RIDER\"\n"
                                                        "wait-state RacerCustomState\n"
                                                        "expect-text \"HELMET\"\n"
                                                        "tap-path Menu Canvas/Racer Custom State Pannel/Screen/Helmet Row/Next Button\n"
                                                        "wait 0.5\n"
                                                        "screenshot " + shot.string() + "\n").string();
    auto [code, out] = test::RunRevline("--width 1280 --height 720 --no-msaa --data-dir '" + data.path().string() +
                                        "' --ui-script '" + script + "'");
    ASSERT_EQ(code, 0) << out;
    const auto image = LoadImageFile(shot.string());
    ASSERT_TRUE(image) << out;
    ASSERT_EQ(image->width, 1280);
    ASSERT_EQ(image->height, 720);
    // The helmet row's next button, orange, at the right of the rider panel (rows from the top).
    const glm::u8vec4 next = image->At(1214, 204);
    EXPECT_GT(next.x, 200);
    EXPECT_GT(next.y, 90);
    EXPECT_LT(next.z, 60);
    // The tap went through the window's input and was saved.
    auto [dumpCode, dump] = test::RunRevline("sim save --dump --data-dir '" + data.path().string() + "'");
    ASSERT_EQ(dumpCode, 0) << dump;
    const nlohmann::json saved = nlohmann::json::parse(dump, nullptr, false);
    ASSERT_TRUE(saved.is_object()) << dump;
    int helmet = -1;
    for (const auto& file : saved["files"])
        if (file["file"] == "/noitamrofniniksrecar.nonFile") helmet = file["members"]["HelmetIndex"].get<int>();
    EXPECT_EQ(helmet, 1);
}

}  // namespace
}  // namespace rl

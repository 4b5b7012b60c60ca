// `revline --profile` in a real window (under Xvfb with the other Render* tests): the start-up
// breakdown reaches the first usable frame, and the game's own heap, counted apart from the
// GL driver's, stays within its budget in a race and in the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

constexpr double kOwnHeapBudgetMiB = 64.0;

TEST(RenderStartupProfile, ReportsStartUpPhasesAndTheGamesOwnHeapWithinItsBudget) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        if (std::getenv("REVLINE_REQUIRE_DISPLAY")) FAIL() << "no display";
        GTEST_SKIP() << "no display to render on; run under xvfb-run";
    }
    struct Case {
        const char* what;
        const char* args;
    };
    const Case cases[] = {
        {"menu", "--frames 40"},
        {"race", "--race --bike 0 --mission battle:1 --seed 1 --track 2 --daytime 1 --frames 90"},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        auto [code, out] = test::RunRevline(std::string(c.args) + " --profile --data-dir '" + folder.path().string() + "'");
        ASSERT_EQ(code, 0) << c.what << "\n" << out;
        EXPECT_TRUE(std::regex_search(out, std::regex(R"(cold start \(launch to the first frame a player can use\): \d+ ms \(frame \d+\))")))
            << c.what << ": the first usable frame was not reached\n" << out;
        EXPECT_TRUE(std::regex_search(out, std::regex(R"(without the screen's designed opening delay of \d+ ms: \d+ ms)")))
            << c.what << ": the screen's slide-in is told apart from start-up\n" << out;
        EXPECT_TRUE(std::regex_search(
            out, std::regex(R"(start-up: options and log \d+ ms, sound device \d+ ms, scene \d+ ms \(of which \d+ content files \d+ ms\), )"
                            R"(window \d+ ms, renderer \d+ ms, first frame \d+ ms, frames until usable \d+ ms; total \d+ ms)")))
            << c.what << "\n" << out;
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's own allocator stays in charge there: nothing is counted, and it says so.
        EXPECT_NE(out.find("our own heap not counted in this program"), std::string::npos) << c.what << "\n" << out;
        continue;
#endif
        std::smatch heap;
        ASSERT_TRUE(std::regex_search(out, heap, std::regex(R"(our own heap \(the game's C\+\+ allocations\) ([0-9.]+) MiB at the last frame, peak ([0-9.]+) MiB)")))
            << c.what << ": the heap was not counted\n" << out;
        const double now = std::stod(heap[1].str()), peak = std::stod(heap[2].str());
        EXPECT_GT(now, 1.0) << c.what << ": a running game holds more than this; is anything counted?";
        EXPECT_LE(now, peak) << c.what;
        EXPECT_LE(peak, kOwnHeapBudgetMiB) << c.what;
        EXPECT_NE(out.find("peak resident "), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace rl

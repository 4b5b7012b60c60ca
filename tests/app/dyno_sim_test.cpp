// `revline sim dyno` and the game's `--ads` and `--dyno` options.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/DynoSim.h"
#include "platform/core/Resources.h"
#include "platform/core/Templates.h"
#include "support/RunProgram.h"

namespace rl {
namespace {

// Runs a whole dyno session in process, with bike 3 and the built-in launch script, and hands back
// the samples. Resources and templates are cleared first, so one ride cannot pick up what an
// earlier one loaded. The first two tests compare such results directly, while the last two start
// the program and judge its exit code and printed text.
DynoRunResult Ride(int forceLevel, double seconds = 10.0) {
    Resources::Clear();
    Templates::Clear();
    DynoRunOptions options;
    options.bike = 3;
    options.forceLevel = forceLevel;
    options.seconds = seconds;
    std::string error;
    options.script = *ParseDrivetrainScript(BuiltinDrivetrainScript("launch"), "launch", error);
    return RunDyno(options);
}

TEST(DynoSim, ATunedEngineChartsMoreForceThanTheStockOne) {
    const DynoRunResult stock = Ride(1), tuned = Ride(6);
    ASSERT_TRUE(stock.ok) << stock.error;
    ASSERT_TRUE(tuned.ok) << tuned.error;
    // Equal lengths let the loop below index both runs with one counter.
    ASSERT_EQ(stock.samples.size(), tuned.samples.size());
    ASSERT_GT(stock.samples.size(), 100u);
    float stockPeak = 0.f, tunedPeak = 0.f;
    for (size_t i = 0; i < stock.samples.size(); ++i) {
        stockPeak = std::max(stockPeak, stock.samples[i].force);
        tunedPeak = std::max(tunedPeak, tuned.samples[i].force);
        // Exact equality is meant: the force level may change the height of the chart but not
        // where its samples lie.
        EXPECT_EQ(stock.samples[i].position, tuned.samples[i].position);
    }
    EXPECT_GT(tunedPeak, stockPeak);
    EXPECT_GT(tuned.samples.back().speed, 0.f);
}

TEST(DynoSim, TheChartsKeepOnlyTheNewestSamples) {
    // Thirty seconds is more than the chart holds. The sample count stops at maxChartIndex and the
    // oldest samples drop out, so the first one left is later than 10 s while the last is still
    // close to 30 s.
    const DynoRunResult run = Ride(1, 30.0);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(int(run.samples.size()), run.maxChartIndex);
    EXPECT_GT(run.samples.front().position, 0.f);
    EXPECT_GT(run.samples.front().time, 10.0);
    EXPECT_NEAR(run.samples.back().time, 30.0, 0.1);
}

TEST(DynoSim, TheCommandLinePrintsOneRowPerSample) {
    auto [code, out] = test::RunRevline("sim dyno --bike 3 --seconds 4 --csv");
    ASSERT_EQ(code, 0) << out;
    std::istringstream lines(out);
    std::string header, row;
    std::getline(lines, header);
    EXPECT_EQ(header, "position,seconds,force,speed");
    // The header has already been read, so every remaining line counts as a sample. More than 40
    // rows in 4 seconds means over ten a second.
    int rows = 0;
    while (std::getline(lines, row)) ++rows;
    EXPECT_GT(rows, 40);
}

TEST(DynoSim, BadInputIsRefusedWithItsReason) {
    struct Case {
        const char* args;
        const char* message;
    };
    // Range messages are matched only up to "to", so the upper limit can change without touching
    // the test. The curly quotes in the last two must match the output byte for byte.
    for (Case c : {Case{"sim dyno", "--bike N is needed"}, Case{"sim dyno --bike 99", "--bike must be from 0 to"},
                   Case{"sim dyno --bike 3 --force-level 0", "--force-level must be from 1 to"},
                   Case{"sim dyno --bike 3 --dash-level 99", "--dash-level must be from 1 to"},
                   Case{"sim dyno --bike 3 --script builtin:nope", "no built-in script 'builtin:nope'"},
                   Case{"sim dyno --bike 3 --seconds 0", "--seconds must be above 0"},
                   Case{"--ads maybe --headless --frames 1", "--ads must be ok, fail-load or fail-show"},
                   // A decimal with anything after it is refused, not read up to the junk.
                   Case{"sim dyno --bike 3 --seconds 2x", "Argument ‘2x’ failed to parse"},
                   Case{"--headless --frames 1 --frame-time 1/60", "Argument ‘1/60’ failed to parse"}}) {
        // Names the failing command line, which a bare exit code mismatch would not show.
        SCOPED_TRACE(c.args);
        auto [code, out] = test::RunRevline(c.args);
        EXPECT_EQ(code, 2);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace rl

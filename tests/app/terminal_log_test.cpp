// What a run of the game prints: errors and what was asked for reach the terminal, the
// diagnostic information lines only the log file (and the terminal with --verbose).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

TEST(TerminalLog, InformationGoesToTheLogFileErrorsAndVerboseRunsToTheTerminal) {
    struct Case {
        const char* options;
        const char* printed;     // must be on the terminal ("" for nothing to look for)
        const char* notPrinted;  // must not be ("" for nothing to look for)
    };
    const std::string loaded = "Interstitial ad loaded with response";
    for (const Case& c : {Case{"", "", "Interstitial ad loaded with response"},
                          Case{"--verbose", "Interstitial ad loaded with response", ""},
                          Case{"--ads fail-load", "error: interstitial ad failed to load an ad", "headless run of scene"}}) {
        SCOPED_TRACE(c.options);
        test::TempFolder data;
        auto [code, out] = test::RunRevline("--headless --frames 3 --data-dir '" + data.path().string() + "' " + c.options);
        ASSERT_EQ(code, 0) << out;
        if (*c.printed) {
            EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        }
        if (*c.notPrinted) {
            EXPECT_EQ(out.find(c.notPrinted), std::string::npos) << out;
        }
        std::ifstream file(data.path() / "revline.log");
        const std::string log{std::istreambuf_iterator<char>(file), {}};
        EXPECT_NE(log.find("[info] headless run of scene 'main'"), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace rl

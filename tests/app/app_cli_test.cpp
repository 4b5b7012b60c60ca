// The revline command line: help, bad flags, and a headless run that reports what it did.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

TEST(RevlineCommandLine, HelpListsTheOptions) {
    auto [code, out] = test::RunRevline("--help");
    EXPECT_EQ(code, 0);
    for (const char* flag : {"--headless", "--frames", "--seed", "--data-dir"})
        EXPECT_NE(out.find(flag), std::string::npos) << flag;
}

TEST(RevlineCommandLine, BadInputIsRefusedClearly) {
    struct Case {
        const char* args;
        const char* expected;
    };
    for (Case c : {Case{"--bogus", "bogus"}, Case{"--headless --frames -4", "--frames must be"},
                   Case{"--headless --frames many", "many"}, Case{"--headless --fixed-step 0", "--fixed-step"},
                   Case{"stray", "unexpected argument 'stray'"}, Case{"sim nothing", "unknown tool 'nothing'"}}) {
        auto [code, out] = test::RunRevline(c.args);
        EXPECT_EQ(code, 2) << c.args;
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.args << "\n" << out;
    }
}

TEST(RevlineCommandLine, HeadlessRunReportsTheSceneAndLogsToTheDataFolder) {
    test::TempFolder data;
    auto [code, out] = test::RunRevline("--headless --frames 120 --seed 3 --data-dir '" + data.path().string() + "'");
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("frames: 120"), std::string::npos) << out;
    EXPECT_NE(out.find("game time: 2.00 s"), std::string::npos);
    EXPECT_NE(out.find("Bike Slot/Street 250"), std::string::npos) << out;  // the play menu's showroom has the bike
    EXPECT_TRUE(std::filesystem::exists(data.path() / "revline.log"));
    // Same flags, same run.
    EXPECT_EQ(test::RunRevline("--headless --frames 120 --seed 3 --data-dir '" + data.path().string() + "'").second,
              out);
}

}  // namespace
}  // namespace rl

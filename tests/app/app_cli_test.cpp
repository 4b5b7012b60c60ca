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
                   Case{"stray", "unexpected argument 'stray'"}, Case{"sim nothing", "unknown tool 'nothing'"},
                   // An empty name would quietly mean "not given".
                   Case{"--headless --data-dir ''", "--data-dir needs a value"},
                   Case{"--screenshot '' --frames 1", "--screenshot needs a value"},
                   Case{"sim race --data-dir ''", "--data-dir needs a value"}}) {
        auto [code, out] = test::RunRevline(c.args);
        EXPECT_EQ(code, 2) << c.args;
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.args << "\n" << out;
    }
}

TEST(RevlineCommandLine, BadRaceInputIsRefusedBeforeAnythingRuns) {
    test::TempFolder folder;
    const std::string dir = "'" + folder.path().string() + "'";
    struct Case {
        std::string args;
        const char* expected;
    };
    const Case cases[] = {
        {"--race --driver script:" + dir, "cannot read the driver script"},
        {"--race --driver script:/dev/zero", "is not a regular file"},
        {"--headless --fixed-step 1e-9 --frames 5", "--fixed-step must be"},
        {"--headless --bike 1", "--bike needs --race"},
        {"--headless --mission wheelie:0", "--mission needs --race"},
        {"--headless --track 2", "--track needs --race"},
        {"--headless --race --track 99", "--track takes 0 to"},
    };
    for (const Case& c : cases) {
        auto [code, out] = test::RunRevline(c.args);
        EXPECT_EQ(code, 2) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.args << "\n" << out;
    }
}

// A script run ends within --frames, unfinished (exit 1), however long the script would wait.
TEST(RevlineCommandLine, FramesBoundAScriptRun) {
    test::TempFolder folder;
    const auto script = folder.Write("long.txt", "wait 3000\n");
    auto [code, out] = test::RunRevline("--headless --frames 30 --data-dir '" + folder.path().string() + "' --ui-script '" +
                                        script.string() + "'");
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("before the script did"), std::string::npos) << out;
}

// Without a display a window would be drawn off screen where nobody sees it, flat out.
TEST(RevlineCommandLine, NoDisplayEndsAWindowedRunWithAClearMessage) {
    test::TempFolder data;
    for (const char* args : {"--frames 3", "--race --frames 3 --driver builtin:idle"}) {
        auto [code, out] = test::RunRevline("--data-dir '" + data.path().string() + "' " + args,
                                            "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
        EXPECT_EQ(code, 1) << args << "\n" << out;
        EXPECT_NE(out.find("no display"), std::string::npos) << args << "\n" << out;
    }
}

// The windowing and sound stack is loaded when a window or a sound device is opened, never by
// a run that opens neither; the dynamic linker lists every library it loads.
TEST(RevlineCommandLine, HeadlessRunsLoadNoWindowingOrSoundLibraries) {
    test::TempFolder data;
    const std::string dir = " --data-dir '" + data.path().string() + "'";
    for (const std::string& args : {"--headless --frames 30" + dir, "--headless --race --driver builtin:good --frames 30" + dir,
                                   "sim race --bike 0 --mission battle:0 --seed 2" + dir}) {
        auto [code, out] = test::RunRevline(args, "env LD_DEBUG=libs");
        EXPECT_EQ(code, 0) << args;
        EXPECT_NE(out.find("libBulletDynamics"), std::string::npos) << args;  // the listing is there
        for (const char* library : {"libSDL2", "libX11", "libwayland", "libpulse", "libasound", "libGL"})
            EXPECT_EQ(out.find(library), std::string::npos) << args << ": " << library;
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

// The sim tools given what a person might mistype or a damaged disk might hold: one clear
// line and a failing exit code, never an abort, a hang, raw bytes or a success that is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/DrivetrainSim.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

int LineCount(const std::string& out) {
    int lines = 0;
    for (char c : out) lines += c == '\n';
    return lines;
}

TEST(SimToolInput, BadInputGetsOneClearLineAndAFailingExit) {
    test::TempFolder folder;
    const fs::path file = folder.Write("a file", "x");
    const fs::path huge = folder.Write("huge.txt", std::string(kMaxScriptBytes + 1, '#'));
    struct Case {
        std::string args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"sim drivetrain --script " + Quoted(folder.path()), 2, "is a folder, not a file"},
        {"sim drivetrain --script /dev/zero", 2, "is not a regular file"},
        {"sim drivetrain --script " + Quoted(huge), 2, "is larger than"},
        {"sim race --driver script:" + Quoted(folder.path()), 2, "cannot read the driver script"},
        {"sim race --driver script:/dev/zero", 2, "is not a regular file"},
        {"sim race --track 99", 2, "--track takes 0 to"},
        {"sim race --track -2", 2, "or -1 for a random track"},
        {"sim race --data-dir " + Quoted(file), 2, "is not a folder"},
        {"sim race --data-dir " + Quoted(file / "below"), 2, "is not a folder"},
        {"sim race --data-dir /proc", 2, "cannot save into --data-dir"},  // unwritable, even for root
        {"sim save --new --data-dir " + Quoted(file), 1, "cannot write the saves in"},
        {"sim save --dump --data-dir " + Quoted(folder.path() / "missing"), 1, "is not a folder"},
    };
    for (const Case& c : cases) {
        auto [code, out] = test::RunRevline(c.args);
        EXPECT_EQ(code, c.code) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
        EXPECT_EQ(LineCount(out), 1) << c.args << "\n" << out;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));  // looking did not create it
}

TEST(SimToolInput, RaceHelpSaysWhatMinusOneMeans) {
    auto [code, out] = test::RunRevline("sim race --help");
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("--track -1"), std::string::npos) << out;
}

// Control characters of a script never reach the terminal; they come back as escapes.
TEST(SimToolInput, DamagedScriptBytesAreEscapedInTheMessage) {
    test::TempFolder folder;
    const fs::path script = folder.Write("bad.txt", std::string("\x1b[2J\x07\0 throttle 1\n", 17));
    auto [code, out] = test::RunRevline("sim drivetrain --script " + Quoted(script));
    EXPECT_EQ(code, 2) << out;
    EXPECT_NE(out.find("\\x1b[2J\\x07\\x00"), std::string::npos) << out;
    for (unsigned char c : out) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);
}

}  // namespace
}  // namespace rl

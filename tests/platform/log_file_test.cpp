// The log file: a header per run, a UTC time on every line, printable bounded lines, and a
// bounded size kept by rotating into "<name>.old".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

// Points the process-wide Log at a file in a temporary folder, logs through it, then reads the
// file back as lines to check what reached the disk. Calling SetFile again with the same path
// stands for a new run of the program. Log's settings outlive a single test, so the fixture quiets
// it first and puts the limit and quiet flag back afterwards.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override {
        Log::SetFile("");
        Log::SetFileLimit(Log::kDefaultFileLimit);
        Log::SetQuiet(false);
    }
    test::TempFolder folder;
    // Must stay declared after folder: members are initialised in declaration order and this one
    // reads folder.path().
    std::filesystem::path file = folder.path() / "revline.log";
};

TEST_F(LogFile, EachRunStartsWithOneHeaderAndEveryLineHasItsUtcTime) {
    for (int run = 0; run < 2; ++run) {
        Log::SetFile(file.string());
        Log::Info("loaded the scene");
        Log::Error("no track 9");
    }
    const auto lines = Lines(file);
    // Two runs of one header and two messages, 2 * 3 = 6, so the second run must append and not
    // truncate.
    ASSERT_EQ(lines.size(), 6u);
    const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z .+)");
    for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, stamp)) << l;
    for (int run = 0; run < 2; ++run) {
        EXPECT_NE(lines[3 * run].find("==== revline run started"), std::string::npos) << lines[3 * run];
        EXPECT_NE(lines[3 * run + 1].find(" [info] loaded the scene"), std::string::npos);
        EXPECT_NE(lines[3 * run + 2].find(" [error] no track 9"), std::string::npos);
    }
}

TEST_F(LogFile, RawBytesAreEscapedAndLongLinesCut) {
    Log::SetFile(file.string());
    // The length 15 is given because the text holds a zero byte, at which a plain C string would
    // end.
    Log::Error(std::string("bad name \x1b[2J\0\n", 15) + std::string(5000, 'x'));
    const auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 2u);  // the newline inside did not start a line of its own
    EXPECT_NE(lines[1].find("bad name \\x1b[2J\\x00\\nxxx"), std::string::npos) << lines[1];
    // Read as unsigned char so that bytes above 0x7f do not turn negative and fail the comparison.
    for (unsigned char c : lines[1]) EXPECT_GE(c, 0x20) << int(c);
    EXPECT_LE(lines[1].size(), Log::kMaxLineBytes + 64);
}

TEST_F(LogFile, GrowingPastItsLimitItRotatesIntoOneOldFile) {
    Log::SetFileLimit(2000);
    Log::SetFile(file.string());
    // At 24 bytes or more of message each, 200 lines exceed 4800 bytes, more than two files of
    // 2000 can hold, so the old file has to be replaced along the way.
    for (int i = 0; i < 200; ++i) Log::Info("line " + std::to_string(i) + " of a long session");
    std::error_code ec;
    // With an error code, file_size returns the largest possible value on failure, so a missing
    // file fails this check too.
    EXPECT_LE(std::filesystem::file_size(file, ec), 2000u);
    EXPECT_LE(std::filesystem::file_size(file.string() + ".old", ec), 2000u);
    const auto current = Lines(file);
    ASSERT_FALSE(current.empty());
    EXPECT_NE(current.back().find("line 199 of"), std::string::npos);  // the newest lines are kept
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".old.old"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 2);

    // The next run appends its header, still within the limit.
    Log::SetFile(file.string());
    EXPECT_NE(Lines(file).back().find("==== revline run started"), std::string::npos);
    EXPECT_LE(std::filesystem::file_size(file, ec), 2000u);
}

}  // namespace
}  // namespace rl

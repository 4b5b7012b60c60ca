// Reading a file named by a person: only regular files, and only up to a bound.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/TextFile.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

TEST(TextFile, ReadsRegularFilesUpToTheBoundAndRefusesEverythingElse) {
    test::TempFolder folder;
    const auto small = folder.Write("small.txt", "0.0 throttle 1\n");
    const auto exact = folder.Write("exact.txt", std::string(64, 'a'));
    const auto big = folder.Write("big.txt", std::string(65, 'a'));
    struct Case {
        std::string path;
        bool ok;
        const char* says;
        std::size_t size;  // of the text read; nothing on a refusal
    };
    const Case cases[] = {
        {small.string(), true, "", 15},
        {exact.string(), true, "", 64},
        {big.string(), false, "larger than 64 bytes", 0},
        {folder.path().string(), false, "is a folder", 0},
        {"/dev/zero", false, "not a regular file", 0},  // endless: must not be read at all
        {"/dev/null", false, "not a regular file", 0},
        {(folder.path() / "none").string(), false, "No such file", 0},
    };
    for (const Case& c : cases) {
        std::string text = "left over", error;
        EXPECT_EQ(ReadTextFile(c.path, 64, text, error), c.ok) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
        EXPECT_EQ(text.size(), c.size) << c.path;
    }
}

}  // namespace
}  // namespace rl

// The reader and writer for files named on a command line: only regular files, read whole up to
// a bound, replaced whole; folders, FIFOs, devices and huge files are refused with a reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/RegularFile.h"
#include "support/TempFolder.h"

namespace rl::files {
namespace {

TEST(RegularFile, ReadsOnlyWholeRegularFilesWithinTheBound) {
    rl::test::TempFolder folder;
    const std::string small = folder.Write("small.json", "{\"a\":1}").string();
    const std::string fifo = (folder.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Ten gigabytes that take no room on the disk.
    const std::string huge = (folder.path() / "huge").string();
    {
        std::ofstream(huge, std::ios::binary) << "x";
    }
    ASSERT_EQ(::truncate(huge.c_str(), 10LL << 30), 0);
    const struct {
        std::string path;
        bool read, missing;
        const char* says;
    } cases[] = {
        {small, true, false, ""},
        {folder.path().string(), false, false, "it is a folder"},
        {fifo, false, false, "it is a FIFO"},  // a FIFO with no writer: refused, not waited on
        {"/dev/zero", false, false, "it is a device"},
        {huge, false, false, "it is larger than 1048576 bytes"},
        {(folder.path() / "absent").string(), false, true, "No such file"},
    };
    for (const auto& c : cases) {
        std::string text, error;
        bool missing = true;
        EXPECT_EQ(ReadRegularFile(c.path, 1u << 20, text, error, &missing), c.read) << c.path << ": " << error;
        EXPECT_EQ(missing, c.missing) << c.path;
        if (c.read) {
            EXPECT_EQ(text, "{\"a\":1}");
        } else {
            EXPECT_TRUE(text.empty());
            EXPECT_NE(error.find(c.path + ": " + c.says), std::string::npos) << error;
        }
    }
}

TEST(RegularFile, ReplacesRegularFilesAndNothingElse) {
    rl::test::TempFolder folder;
    const std::string fifo = (folder.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string kept = folder.Write("kept", "old").string();
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    const std::string link = (folder.path() / "link").string();
    ASSERT_EQ(::symlink(kept.c_str(), link.c_str()), 0);
    std::string error;

    // Refused, and what was there is still there as it was.
    for (const std::string& other : {fifo, std::string("/dev/null"), folder.path().string()}) {
        struct stat before {}, after {};
        ASSERT_EQ(::stat(other.c_str(), &before), 0);
        EXPECT_FALSE(Replaceable(other, error)) << other;
        EXPECT_FALSE(WriteRegularFile(other, "7350\n", error)) << other;
        EXPECT_NE(error.find("not replaced"), std::string::npos) << error;
        ASSERT_EQ(::stat(other.c_str(), &after), 0);
        EXPECT_EQ(before.st_mode, after.st_mode) << other;
        EXPECT_EQ(before.st_ino, after.st_ino) << other;
    }
    // Through the link into the file it names, which keeps its mode; a new file is made.
    ASSERT_TRUE(WriteRegularFile(link, "new", error, 0600)) << error;
    std::string text;
    ASSERT_TRUE(ReadRegularFile(kept, 100, text, error));
    EXPECT_EQ(text, "new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat info {};
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    const std::string fresh = (folder.path() / "fresh").string();
    ASSERT_TRUE(WriteRegularFile(fresh, "1", error, 0600)) << error;
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
    // A folder that went away: the write fails and says so, nothing is left behind.
    EXPECT_FALSE(WriteRegularFile((folder.path() / "gone" / "file").string(), "1", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 4);
}

}  // namespace
}  // namespace rl::files

/*
 * Checks which folder DataFolder picks from an override and three environment variables, and that
 * it creates that folder. Both inputs belong to the whole process, so the fixture clears the
 * variables before a test and afterwards restores them and drops the override. Paths used by the
 * tests lie under a fresh temporary root.
 */
#include "platform/core/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace rl {
namespace {

namespace fs = std::filesystem;

// saved_ is filled in this order and read back by the same index.
const char* const kVariables[] = {"REVLINE_DATA_DIR", "XDG_DATA_HOME", "HOME"};

// Gives each test a private temporary folder and puts the environment and the override
// back the way they were.
class DataFolderTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // Copied into a string because the pointer from getenv may not survive later changes
            // to the environment. nullopt keeps "not set" apart from "set but empty", so TearDown
            // can restore either.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        std::string pattern = (fs::temp_directory_path() / "revline-data-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, hence the mutable string. If it
        // fails, the assertion leaves SetUp with root_ still empty.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }

    void TearDown() override {
        SetDataFolderOverride({});
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                setenv(kVariables[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kVariables[i]);
            }
        }
        std::error_code ignored;
        // Runs even after a failed SetUp, so an empty root_ is skipped. The error_code overload
        // keeps a failed cleanup from throwing.
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }

    static void Set(const char* name, const fs::path& value) { setenv(name, value.c_str(), 1); }

    fs::path root_;
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(DataFolderTest, EachSourceWinsOverTheOnesAfterIt) {
    const fs::path own = root_ / "own";
    const fs::path xdg = root_ / "xdg";
    const fs::path home = root_ / "home";
    // Sources are added from weakest to strongest and the earlier ones stay set, so each check
    // shows the new one beating those below it.
    Set("HOME", home);
    EXPECT_EQ(DataFolder(), home / ".local" / "share" / "revline");
    Set("XDG_DATA_HOME", xdg);
    EXPECT_EQ(DataFolder(), xdg / "revline");
    Set("REVLINE_DATA_DIR", own);
    EXPECT_EQ(DataFolder(), own);
    SetDataFolderOverride(root_ / "flag");
    EXPECT_EQ(DataFolder(), root_ / "flag");

    // An empty path removes the override, and the variables count again.
    SetDataFolderOverride({});
    EXPECT_EQ(DataFolder(), own);
}

TEST_F(DataFolderTest, EmptyOrRelativeVariablesAreSkipped) {
    const fs::path home = root_ / "home";
    Set("HOME", home);
    Set("REVLINE_DATA_DIR", "");
    Set("XDG_DATA_HOME", "");
    EXPECT_EQ(DataFolder(), home / ".local" / "share" / "revline");
    Set("XDG_DATA_HOME", "relative/data");  // XDG paths must be absolute
    EXPECT_EQ(DataFolder(), home / ".local" / "share" / "revline");
}

TEST_F(DataFolderTest, CreatesTheFolder) {
    const fs::path nested = root_ / "a" / "b" / "c";
    Set("REVLINE_DATA_DIR", nested);
    ASSERT_FALSE(fs::exists(nested));
    EXPECT_EQ(DataFolder(), nested);
    EXPECT_TRUE(fs::is_directory(nested));
    // Asking again with the folder already there changes nothing.
    EXPECT_EQ(DataFolder(), nested);
}

TEST_F(DataFolderTest, ReturnsThePathEvenWhenItCannotBeCreated) {
    const fs::path file = root_ / "not-a-folder";
    std::ofstream(file) << "x";
    // The parent is a regular file, so creating a folder below it fails for any user, whatever the
    // permissions.
    SetDataFolderOverride(file / "data");
    EXPECT_EQ(DataFolder(), file / "data");
    EXPECT_FALSE(fs::exists(file / "data"));
}

}  // namespace
}  // namespace rl

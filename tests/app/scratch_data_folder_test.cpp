// The throwaway data folder of the sim tools and benchmarks: made fresh under the first base
// that takes it, never shared, and gone with everything in it once the run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/ScratchDataFolder.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// Checks where a scratch folder is made and that it disappears with its owner. The first test
// walks lists of bases and expects the first usable one, or an empty path when there is none. The
// second lets two folders live side by side, fills them and looks again after their scope has
// closed. The third does without a list and relies on the default bases.
TEST(ScratchDataFolder, IsMadeUnderTheFirstBaseThatTakesIt) {
    test::TempFolder root;
    const fs::path usable = root.path() / "usable";
    const fs::path other = root.path() / "other";
    const fs::path missing = root.path() / "missing";
    const fs::path aFile = root.Write("a-file", "x");
    // The folder called missing is deliberately not created, and a-file exists but is not a
    // folder: two different ways for a base to be unusable.
    fs::create_directories(usable);
    fs::create_directories(other);
    struct Case {
        const char* what;
        std::vector<fs::path> bases;
        fs::path expected;  // empty: no folder
    };
    const Case cases[] = {
        {"the first base", {usable, other}, usable},
        {"past a missing base", {missing, usable}, usable},
        {"past a file", {aFile, other}, other},
        {"no base at all", {}, {}},
        {"no usable base", {missing, aFile}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDataFolder scratch("revline-scratch-test-", c.bases);
        if (c.expected.empty()) {
            EXPECT_TRUE(scratch.path().empty());
            // An empty path is the whole answer when no base works; the checks below would have no
            // folder to look at.
            continue;
        }
        ASSERT_FALSE(scratch.path().empty());
        EXPECT_EQ(scratch.path().parent_path(), c.expected);
        EXPECT_TRUE(fs::is_directory(scratch.path()));
        EXPECT_TRUE(fs::is_empty(scratch.path()));
        EXPECT_EQ(scratch.path().filename().string().rfind("revline-scratch-test-", 0), 0u);
    }
}

TEST(ScratchDataFolder, TwoRunsNeverShareAFolderAndEachIsRemovedWithItsFiles) {
    test::TempFolder root;
    fs::path first, second;
    {
        ScratchDataFolder a("revline-scratch-test-", {root.path()});
        // Same prefix and same base while the first folder still exists, so the names have to
        // differ in what follows the prefix.
        ScratchDataFolder b("revline-scratch-test-", {root.path()});
        first = a.path();
        second = b.path();
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        EXPECT_NE(first, second);
        // A file inside a subfolder means that removal has to go down the tree; deleting an empty
        // folder would not be enough.
        fs::create_directories(first / "nested");
        std::ofstream(first / "nested" / "save") << "bytes";
        std::ofstream(second / "save") << "bytes";
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    // Both destructors have run by now, and the root must hold nothing at all, not just lack the
    // two known paths.
    EXPECT_TRUE(fs::is_empty(root.path()));
}

TEST(ScratchDataFolder, TheDefaultBasesEndWithTheSystemTemporaryFolder) {
    const std::vector<fs::path> bases = ScratchDataFolder::Bases();
    ASSERT_FALSE(bases.empty());
    EXPECT_EQ(bases.back(), fs::temp_directory_path());
    ScratchDataFolder scratch("revline-scratch-test-");
    ASSERT_FALSE(scratch.path().empty());
    EXPECT_TRUE(fs::is_directory(scratch.path()));
}

}  // namespace
}  // namespace rl

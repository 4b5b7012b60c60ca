// Content that a program makes is made by a generator in the repo; running it again must give
// the committed files byte for byte, or the content was edited by hand (or the generator was
// changed without being run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ContentGenerators, CrashObjectsAreExactlyWhatTheirGeneratorWrites) {
    const fs::path repo = fs::path(REVLINE_DEFAULT_CONTENT_DIR).parent_path();
    const fs::path committed = repo / "content" / "templates" / "Game Play Object";
    test::TempFolder out;
    const std::string command = "python3 '" + (repo / "scripts" / "gen-crash-objects.py").string() + "' --out '" +
                                out.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(out.path())) {
        ++files;
        const fs::path mine = committed / entry.path().filename();
        ASSERT_TRUE(fs::exists(mine)) << mine;
        EXPECT_TRUE(Bytes(entry.path()) == Bytes(mine))
            << mine << " differs from what scripts/gen-crash-objects.py writes; run it and commit the result";
    }
    EXPECT_EQ(files, 4);  // the crash bike and the ragdoll, the player's and the computer's
}

}  // namespace
}  // namespace rl

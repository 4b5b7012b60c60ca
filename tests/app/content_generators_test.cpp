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

TEST(ContentGenerators, CommittedTemplatesAreExactlyWhatTheirGeneratorsWrite) {
    const fs::path repo = fs::path(REVLINE_DEFAULT_CONTENT_DIR).parent_path();
    struct Case {
        const char* script;
        const char* folder;  // under content/templates; the generator's output mirrors it
        int files;
    };
    const Case cases[] = {
        {"gen-crash-objects.py", "Game Play Object", 4},  // crash bike and ragdoll, player's and computer's
        {"gen-tracks.py", "Tracks", 4},
        {"gen-garage-ui.py", "", 6},  // the panel, three list entries, two showroom sets
        {"gen-replay-ui.py", "", 4},  // the race screen's ghost view and replay viewer, the REPLAYS list
    };
    for (const Case& c : cases) {
        const fs::path committed = repo / "content" / "templates" / c.folder;
        test::TempFolder out;
        const std::string command =
            "python3 '" + (repo / "scripts" / c.script).string() + "' --out '" + out.path().string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(out.path())) {
            if (!entry.is_regular_file()) continue;
            ++files;
            const fs::path mine = committed / fs::relative(entry.path(), out.path());
            ASSERT_TRUE(fs::exists(mine)) << mine;
            EXPECT_TRUE(Bytes(entry.path()) == Bytes(mine))
                << mine << " differs from what scripts/" << c.script << " writes; run it and commit the result";
        }
        EXPECT_EQ(files, c.files) << c.script;
    }
}

}  // namespace
}  // namespace rl

// The garage's templates are made by scripts/gen-garage-ui.py: running it again must give the
// committed files byte for byte (otherwise they were edited by hand, or the script changed
// without being run).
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

TEST(GarageTemplates, CommittedFilesAreWhatTheGeneratorWrites) {
    const fs::path repo = fs::path(REVLINE_DEFAULT_CONTENT_DIR).parent_path();
    test::TempFolder out;
    const std::string command =
        "python3 '" + (repo / "scripts" / "gen-garage-ui.py").string() + "' --out '" + out.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out.path())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const fs::path committed = repo / "content" / "templates" / fs::relative(entry.path(), out.path());
        ASSERT_TRUE(fs::exists(committed)) << committed;
        EXPECT_EQ(Bytes(entry.path()), Bytes(committed)) << committed << " differs from the generator's output";
    }
    EXPECT_EQ(files, 6);  // the panel, three list entries, two showroom sets
}

}  // namespace
}  // namespace rl

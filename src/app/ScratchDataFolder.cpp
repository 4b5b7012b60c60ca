/*
 * Makes a randomly named folder under the first base that accepts one and deletes it with its
 * contents on destruction. The one-argument constructor hands the standard bases to the other,
 * which does the work and leaves the path empty if every base refuses.
 */
#include "app/ScratchDataFolder.h"

#include <cstdlib>
#include <random>
#include <system_error>

namespace rl {

namespace fs = std::filesystem;

std::vector<fs::path> ScratchDataFolder::Bases() {
    std::vector<fs::path> bases;
    // A relative value is passed over, as it would depend on the current directory.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') bases.emplace_back(runtime);
    bases.emplace_back("/dev/shm");
    std::error_code ec;
    if (fs::path temp = fs::temp_directory_path(ec); !ec) bases.push_back(temp);
    return bases;
}

ScratchDataFolder::ScratchDataFolder(const std::string& prefix) : ScratchDataFolder(prefix, Bases()) {}

ScratchDataFolder::ScratchDataFolder(const std::string& prefix, const std::vector<fs::path>& bases) {
    std::random_device entropy;
    for (const fs::path& base : bases) {
        std::error_code ec;
        if (!fs::is_directory(base, ec)) continue;
        for (int attempt = 0; attempt < 16; ++attempt) {
            // create_directory fails on a taken name, so a folder is never shared with another run.
            fs::path candidate = base / (prefix + std::to_string(entropy()));
            if (fs::create_directory(candidate, ec)) {
                path_ = candidate;
                return;
            }
            // A taken name is worth another random number, up to 16 tries; other errors would only
            // repeat, so the next base is tried.
            if (ec && ec != std::errc::file_exists) break;  // this base does not take folders
        }
    }
}

ScratchDataFolder::~ScratchDataFolder() {
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of a destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace rl

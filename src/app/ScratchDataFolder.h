#pragma once
// A fresh data folder for one run, removed when the run ends (the sim tools' default, and the
// benchmarks'). Nothing in it outlives the process, so it is made on memory-backed storage when
// the machine has it: the saves still go through their temporary file, flush and rename, but a
// flush there does not wait for a disk.
#include <filesystem>
#include <string>
#include <vector>

namespace rl {

class ScratchDataFolder {
public:
    // `prefix` starts the folder's name ("revline-race-" and a random number).
    explicit ScratchDataFolder(const std::string& prefix);
    // Under the first of `bases` that takes a new folder.
    ScratchDataFolder(const std::string& prefix, const std::vector<std::filesystem::path>& bases);
    ~ScratchDataFolder();
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

    // Empty when no folder could be made.
    const std::filesystem::path& path() const { return path_; }

    // Where scratch folders go, best first: the user's runtime folder and /dev/shm (both in
    // memory on a usual Linux), then the system's temporary folder.
    static std::vector<std::filesystem::path> Bases();

private:
    std::filesystem::path path_;
};

}  // namespace rl

#pragma once
// The recordings folder ("replays" in the data folder): every finished race as
// "run-<UTC time>-<n>.rlrec", the newest 20 kept, and the best run of each mission (and of
// each online distance) as "best-<key>.rlrec", replaced only by a faster run. Files are
// written as saves are (a temporary file, flushed, renamed over). A recording that cannot be
// read is skipped and told in the log once.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "race/replay/RaceRecording.h"

namespace rl {

// Reads and decodes one recording file; none, with a sentence in `error`, when it cannot.
std::optional<RaceRecording> ReadRecordingFile(const std::filesystem::path& file, std::string& error);
// Writes one recording file the safe way.
bool WriteRecordingFile(const std::filesystem::path& file, const RaceRecording& recording, std::string& error);

class RecordingLibrary {
public:
    static constexpr size_t kRunsKept = 20;
    static constexpr const char* kExtension = ".rlrec";

    // The data folder's "replays".
    static std::filesystem::path DefaultFolder();
    explicit RecordingLibrary(std::filesystem::path folder = DefaultFolder()) : folder_(std::move(folder)) {}

    struct Stored {
        std::filesystem::path run;
        bool newBest = false;
    };
    // None, with the reason, when the run could not be written.
    std::optional<Stored> Store(const RaceRecording& recording, std::string& error);

    // Whether a finished run would replace the best of its slot now.
    bool WouldBeNewBest(const RaceRecording& recording);
    // The best run of a slot (BestRunKey), or none.
    std::optional<RaceRecording> Best(const std::string& key);
    std::filesystem::path BestPath(const std::string& key) const;
    // Every recording file in the folder (runs, bests and ones dropped in), newest name first.
    std::vector<std::filesystem::path> Files() const;
    // A file of the folder, or none (skipped, and told once when it is damaged).
    std::optional<RaceRecording> Open(const std::filesystem::path& file);

    const std::filesystem::path& folder() const { return folder_; }

private:
    void RemoveOldRuns();
    std::filesystem::path folder_;
    std::set<std::string> told_;  // damaged files already reported
};

}  // namespace rl

/*
 * Keeps race recordings as files: reads and writes single ones, names and prunes the runs, and
 * holds one best run per key. Store picks a free run name, asks WouldBeNewBest, writes the run,
 * then the best copy if it won, and prunes last. Every read the library makes goes through Open,
 * which shares the set of already reported paths, so a damaged best file and a damaged run are
 * logged the same way.
 */
#include "race/replay/RecordingLibrary.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>

#include "economy/SaveFiles.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/PrintableText.h"
#include "race/replay/RecordingCodec.h"
#include "race/replay/RecordingSetUp.h"

namespace rl {
namespace fs = std::filesystem;

std::optional<RaceRecording> ReadRecordingFile(const fs::path& file, std::string& error) {
    std::error_code ec;
    // The size is checked before the content is loaded, so a huge file is refused without being
    // read into memory; the limit is 1 << 20, or 1,048,576 bytes. A missing path is not a regular
    // file and falls through to the "no file" answer below.
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) > kMaxRecordingBytes) {
        error = "'" + Printable(file.string(), 512) + "' is too large to be a race recording";
        return std::nullopt;
    }
    const SaveFileContent content = ReadSaveFile(file);
    if (!content.exists) {
        error = "no file '" + Printable(file.string(), 512) + "'";
        return std::nullopt;
    }
    if (!content.readable) {
        error = "cannot read '" + Printable(file.string(), 512) + "': " + content.error;
        return std::nullopt;
    }
    std::string why;
    auto recording = DecodeRecording(content.bytes, why);
    if (!recording) error = "'" + Printable(file.string(), 512) + "': " + why;
    return recording;
}

bool WriteRecordingFile(const fs::path& file, const RaceRecording& recording, std::string& error) {
    std::error_code ec;
    // A bare file name has an empty parent path and needs no folder. An error from creating the
    // folder is not reported here; the outcome is ReplaceFile's.
    if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
    const std::vector<uint8_t> bytes = EncodeRecording(recording);
    return ReplaceFile(file, bytes, error);
}

fs::path RecordingLibrary::DefaultFolder() { return DataFolder() / "replays"; }

fs::path RecordingLibrary::BestPath(const std::string& key) const { return folder_ / ("best-" + key + kExtension); }

std::optional<RaceRecording> RecordingLibrary::Open(const fs::path& file) {
    std::error_code ec;
    // A missing file is an ordinary case, such as a slot with no best yet, so it gives none
    // without a log line.
    if (!fs::exists(file, ec)) return std::nullopt;
    std::string error;
    auto recording = ReadRecordingFile(file, error);
    // insert().second is true only when the path was not in the set yet, which limits the log to
    // one line per path for the life of this library object.
    if (!recording && told_.insert(file.string()).second) Log::Error("Recordings: skipped " + error);
    return recording;
}

std::optional<RaceRecording> RecordingLibrary::Best(const std::string& key) {
    if (key.empty()) return std::nullopt;
    return Open(BestPath(key));
}

bool RecordingLibrary::WouldBeNewBest(const RaceRecording& recording) {
    if (!recording.result.finished) return false;
    const std::string key = BestRunKey(recording.header);
    if (key.empty()) return false;
    const auto best = Best(key);
    // A slot that is empty, unreadable or holds an unfinished run goes to any finished run.
    // Otherwise the time must be strictly lower, so an equal time keeps the older recording.
    return !best || !best->result.finished || recording.result.time < best->result.time;
}

std::optional<RecordingLibrary::Stored> RecordingLibrary::Store(const RaceRecording& recording, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    // Fixed-width fields from year down to second make the text order of stamps their time order,
    // as in "20300102T030405Z".
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    Stored stored;
    for (int n = 1;; ++n) {
        stored.run = folder_ / ("run-" + std::string(stamp) + "-" + std::to_string(n) + kExtension);
        if (!fs::exists(stored.run, ec)) break;
    }
    // Decided before the best file is written; afterwards the run would be compared with itself
    // and never count as faster. The run is written first, so when that fails the old best is
    // untouched.
    stored.newBest = WouldBeNewBest(recording);
    if (!WriteRecordingFile(stored.run, recording, error)) return std::nullopt;
    if (stored.newBest && !WriteRecordingFile(BestPath(BestRunKey(recording.header)), recording, error))
        return std::nullopt;
    RemoveOldRuns();
    return stored;
}

std::vector<fs::path> RecordingLibrary::Files() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == kExtension) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
    return files;
}

void RecordingLibrary::RemoveOldRuns() {
    std::vector<fs::path> runs;
    for (const fs::path& file : Files())
        if (file.filename().string().rfind("run-", 0) == 0) runs.push_back(file);
    // Names carry the time, so the newest sort first; within one second the counter decides.
    std::sort(runs.begin(), runs.end(), [](const fs::path& a, const fs::path& b) {
        const std::string x = a.stem().string(), y = b.stem().string();
        // For "run-20300102T030405Z-10" this leaves "run-20300102T030405Z", and the counter below
        // is 10. Counters are compared as numbers because as text "10" would sort before "9".
        const auto cut = [](const std::string& s) { return s.substr(0, s.rfind('-')); };
        if (cut(x) != cut(y)) return cut(x) > cut(y);
        const auto counter = [](const std::string& s) {
            int n = 0;
            const std::string tail = s.substr(s.rfind('-') + 1);
            std::from_chars(tail.data(), tail.data() + tail.size(), n);
            return n;
        };
        return counter(x) > counter(y);
    });
    std::error_code ec;
    // Sorted newest first, the entries from index 20 on are the surplus: with 23 runs, 20, 21 and
    // 22 go. Best files were filtered out above and are not counted.
    for (size_t i = kRunsKept; i < runs.size(); ++i) fs::remove(runs[i], ec);
}

}  // namespace rl

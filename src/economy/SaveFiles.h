#pragma once
// Where the save files live and how they reach the disk. A save never tears the file it
// replaces: the whole graph goes to a temporary file beside it, which is flushed and then
// renamed over the old one. A file that cannot be read is moved aside, never overwritten.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// Names appended, exactly as written, to the data folder.
inline constexpr std::string_view kPlayerSaveName = "/SystemSetting.Pistora";
inline constexpr std::string_view kRiderSaveName = "/noitamrofniniksrecar.nonFile";
std::string BikeSaveName(int xeIndex);  // "/data_" + index

// True for the name (without the leading "/") of one of the game's save files: the profile,
// the rider or a bike ("data_" and digits).
bool IsSaveFileName(std::string_view name);

// The data folder followed by the name.
std::filesystem::path SavePath(std::string_view name);

// Real saves are well under a kilobyte; a file past this is not one of them.
inline constexpr std::size_t kMaxSaveFileBytes = 1 << 20;

struct SaveFileContent {
    bool exists = false;
    bool readable = false;  // exists, and its bytes could be read
    std::vector<std::uint8_t> bytes;
    std::string error;
};
SaveFileContent ReadSaveFile(const std::filesystem::path& file);

// Where a replace stops; tests use it to stand in for a crash before the rename.
enum class ReplaceStop { Never, AfterTemporaryFile };

// Called at each point where a save has made a step durable ("temporary written", "renamed",
// "journal removed"); tests stand in for a kill there.
using SaveStepHook = std::function<void(std::string_view step)>;

// The temporary file a replace writes first: the file's name + ".saving".
std::filesystem::path TemporaryPathFor(const std::filesystem::path& file);

// Writes the bytes to the temporary file, flushes it, renames it over `file` and flushes the
// folder. False (with the reason) when any step fails; the old file is then untouched.
bool ReplaceFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string& error,
                 ReplaceStop stop = ReplaceStop::Never, const SaveStepHook& onStep = {});

// Removes `file` and flushes its folder; false (with the reason) when it could not.
bool RemoveDurably(const std::filesystem::path& file, std::string& error);

// True when `file` is a regular file holding exactly these bytes: a save that would write
// them again can be skipped, since that file was itself made durable when it was written.
bool FileHolds(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// Removes the temporary files ("<save name>.saving") a save cut short by a kill left in
// `folder`, and returns the ones removed. Only temporaries of the game's own save names and
// of the journal of changes that span files.
std::vector<std::filesystem::path> RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

// Renames `file` to "<name>.unreadable-<UTC time>" (with "-2", "-3", ... when taken) in the
// same folder and returns the new path; none (with the reason) when it could not.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string& error);

}  // namespace rl

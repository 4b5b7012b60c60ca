/*
 * Turns save names into paths in the data folder and moves whole files to and from the disk with
 * POSIX calls. A replace writes a temporary file, flushes it, renames it over the target and then
 * flushes the folder; removing a file and moving one aside end with the same folder flush. Reading
 * tells a missing file apart from one that exists but cannot be read, since callers treat the two
 * differently. Failures come back as return values, mostly with a reason text, and nothing here
 * logs.
 */
#include "economy/SaveFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "economy/SaveJournal.h"
#include "platform/core/DataFolder.h"
#include "platform/core/TextFile.h"

namespace rl {
namespace {

std::string Reason(int err) { return std::strerror(err); }

// Makes a rename or a new entry in the folder survive a power cut.
bool SyncFolder(const std::filesystem::path& folder, std::string& error) {
    // A file named without a folder has an empty parent path; the current directory is flushed for
    // it.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the folder " + folder.string() + ": " + Reason(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    // The reason is taken before close, which may change errno.
    if (!ok) error = "cannot flush the folder " + folder.string() + ": " + Reason(errno);
    ::close(fd);
    return ok;
}

// One write may take only part of the bytes, so the rest is offered again from where it stopped.
// An interrupted call is retried, and a result of 0 counts as failure so the loop cannot spin.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool Exists(const std::filesystem::path& p) {
    // The link itself is looked at, not its target, so a dangling link still counts as a taken
    // name.
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The stamp takes 16 characters and the terminator. It has no colons or spaces, so it can go
    // into a file name as it is.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

std::string BikeSaveName(int xeIndex) { return "/data_" + std::to_string(xeIndex); }

bool IsSaveFileName(std::string_view name) {
    if ("/" + std::string(name) == kPlayerSaveName || "/" + std::string(name) == kRiderSaveName) return true;
    // After the 5 characters of "data_" this leaves 1 to 10 digits, enough for the largest int:
    // "data_3" passes, "data_" and "data_-1" do not.
    if (name.rfind("data_", 0) != 0 || name.size() <= 5 || name.size() > 15) return false;
    return std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Joined as text because the name starts with "/": the path operator / would take it as absolute
// and drop the folder.
std::filesystem::path SavePath(std::string_view name) { return DataFolder().string() + std::string(name); }

SaveFileContent ReadSaveFile(const std::filesystem::path& file) {
    SaveFileContent content;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return content;
    content.exists = true;
    // A status that cannot be determined counts as existing but unreadable, so the caller does not
    // take the save for one never made.
    if (ec || !std::filesystem::is_regular_file(status)) {
        content.error = "not a readable file";
        return content;
    }
    std::string why;
    content.readable = ReadBinaryFile(file, kMaxSaveFileBytes, content.bytes, why);
    if (!content.readable) content.error = "cannot read it: " + why;
    return content;
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& file) {
    std::filesystem::path temporary = file;
    // Appended to the whole name, "data_3" giving "data_3.saving", so the file stays in the
    // target's folder and the rename does not have to cross file systems.
    temporary += ".saving";
    return temporary;
}

bool ReplaceFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string& error,
                 ReplaceStop stop, const SaveStepHook& onStep) {
    const std::filesystem::path temporary = TemporaryPathFor(file);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temporary.string() + ": " + Reason(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok) error = "cannot write " + temporary.string() + ": " + Reason(errno);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = "cannot flush " + temporary.string() + ": " + Reason(errno);
    }
    // The descriptor is closed on every path, but a close error is reported only when nothing
    // failed earlier, which keeps the first reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = "cannot close " + temporary.string() + ": " + Reason(errno);
    }
    if (ok && onStep) onStep("temporary written");
    // Returns without the cleanup below, so the temporary file stays behind as it would after a
    // kill.
    if (ok && stop == ReplaceStop::AfterTemporaryFile) {
        error = "stopped before replacing " + file.string();
        return false;
    }
    if (ok && std::rename(temporary.c_str(), file.c_str()) != 0) {
        ok = false;
        error = "cannot replace " + file.string() + ": " + Reason(errno);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The file's data was flushed before the rename, so the new name never shows a torn file.
    if (!SyncFolder(file.parent_path(), error)) return false;
    if (onStep) onStep("renamed");
    return true;
}

bool RemoveDurably(const std::filesystem::path& file, std::string& error) {
    // A file already gone counts as removed, so a removal can be repeated; the folder is flushed
    // in that case too.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove " + file.string() + ": " + Reason(errno);
        return false;
    }
    return SyncFolder(file.parent_path(), error);
}

bool FileHolds(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    // Comparing sizes first spares reading a file that cannot match.
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) != bytes.size() || ec)
        return false;
    const SaveFileContent content = ReadSaveFile(file);
    return content.readable && std::equal(content.bytes.begin(), content.bytes.end(), bytes.begin(), bytes.end());
}

std::vector<std::filesystem::path> RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
    static constexpr std::string_view kSuffix = ".saving";
    const auto isSaveName = [](std::string_view name) {
        return IsSaveFileName(name) || "/" + std::string(name) == kSaveJournalName;
    };
    std::vector<std::filesystem::path> removed;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // A bare ".saving" has no save name in front of it and is passed over.
        if (name.size() <= kSuffix.size() || name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        if (!isSaveName(std::string_view(name).substr(0, name.size() - kSuffix.size()))) continue;
        std::error_code removeError;
        // A file that cannot be checked or removed is left out of the result and does not stop the
        // loop.
        if (entry.is_regular_file(removeError) && std::filesystem::remove(entry.path(), removeError))
            removed.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(removed.begin(), removed.end());
    return removed;
}

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string& error) {
    const std::string base = file.string() + ".unreadable-" + UtcStamp();
    std::filesystem::path aside = base;
    // Tries the plain name, then "-2" up to "-1000", so two files set aside within the same second
    // do not replace one another.
    for (int n = 2; Exists(aside); ++n) {
        if (n > 1000) {
            error = "no free name beside " + file.string();
            return std::nullopt;
        }
        aside = base + "-" + std::to_string(n);
    }
    if (std::rename(file.c_str(), aside.c_str()) != 0) {
        error = "cannot rename " + file.string() + ": " + Reason(errno);
        return std::nullopt;
    }
    // The file already has its new name, so a failed flush does not turn the result into a
    // failure.
    std::string ignored;
    SyncFolder(file.parent_path(), ignored);
    return aside;
}

}  // namespace rl

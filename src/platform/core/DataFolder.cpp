/*
 * Chooses the folder for saves, settings and the log, and tests whether a given folder takes new
 * files. DataFolderPath and DataFolder both work the choice out afresh on each call, so a new
 * override or environment value shows at the next one. The override is the only state kept here,
 * and a mutex guards both its reading and its writing.
 */
#include "platform/core/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "platform/core/PrintableText.h"

namespace rl {
namespace {

struct OverrideState {
    std::mutex mutex;
    std::filesystem::path folder;
};

OverrideState& Override() {
    static OverrideState state;
    return state;
}

std::filesystem::path Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path ChooseFolder() {
    {
        OverrideState& o = Override();
        const std::lock_guard lock(o.mutex);
        if (!o.folder.empty()) return o.folder;
    }
    if (auto own = Environment("REVLINE_DATA_DIR"); !own.empty()) return own;
    // An unset or empty variable gives an empty path, which is not absolute, so it falls through
    // to HOME just as a relative one does. With /srv/data the result is /srv/data/revline.
    if (auto xdg = Environment("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "revline";
    if (auto home = Environment("HOME"); !home.empty()) {
        return home / ".local" / "share" / "revline";
    }
    return "revline-data";
}

}  // namespace

std::filesystem::path DataFolderPath() { return ChooseFolder(); }

std::filesystem::path DataFolder() {
    std::filesystem::path folder = ChooseFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

void SetDataFolderOverride(const std::filesystem::path& folder) {
    OverrideState& o = Override();
    const std::lock_guard lock(o.mutex);
    o.folder = folder;
}

bool CheckWritableFolder(const std::filesystem::path& folder, const std::string& name, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // as the game does
    const std::string shown = name + " '" + Printable(folder.string(), 1024) + "'";
    // This check overwrites ec, so a failed creation shows up here as a missing folder.
    if (!std::filesystem::is_directory(folder, ec)) {
        error = shown + " is not a folder";
        return false;
    }
    const std::filesystem::path probe = folder / (".revline-write-check-" + std::to_string(::getpid()));
    // O_EXCL refuses a name that already exists, so the file unlinked below is one this call made.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot save into " + shown + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace rl

/*
 * Picks the data folder afresh on each call, from the override first, then the environment, then a
 * relative fallback. The override is shared state, so a mutex guards both its reading and its
 * setting.
 */
#include "platform/core/DataFolder.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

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
    // An unset variable yields an empty path, which isn't absolute, so it falls through to the
    // home folder as a relative one does.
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
    // The error_code overload reports failure without throwing, so the path is returned either
    // way.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

void SetDataFolderOverride(const std::filesystem::path& folder) {
    OverrideState& o = Override();
    const std::lock_guard lock(o.mutex);
    o.folder = folder;
}

}  // namespace rl

#pragma once
// Where the game keeps what it writes: saves, settings, the log.
#include <filesystem>
#include <string>

namespace rl {

// The first non-empty of: the override, $REVLINE_DATA_DIR, $XDG_DATA_HOME/revline (only if
// absolute, as XDG requires), $HOME/.local/share/revline, and finally "revline-data" in the
// working directory. The folder is created if missing; if that fails the path is still
// returned, and the failure surfaces when something is written there.
std::filesystem::path DataFolder();
// The same folder, without creating it (for tools that only look).
std::filesystem::path DataFolderPath();

// Creates `folder` when missing and checks that it takes a new file (the way saves are made).
// False, with the reason naming the folder as `name` ('--data-dir' and the path), when it is
// not a folder or cannot be written: a run would otherwise report progress it never kept.
bool CheckWritableFolder(const std::filesystem::path& folder, const std::string& name, std::string& error);

// Takes precedence over the environment (set from --data-dir); an empty path clears it.
void SetDataFolderOverride(const std::filesystem::path& folder);

}  // namespace rl

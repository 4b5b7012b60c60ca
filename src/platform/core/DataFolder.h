#pragma once
// Where the game keeps what it writes: saves, settings, the log.
#include <filesystem>

namespace rl {

// The first non-empty of: the override, $REVLINE_DATA_DIR, $XDG_DATA_HOME/revline (only if
// absolute, as XDG requires), $HOME/.local/share/revline, and finally "revline-data" in the
// working directory. The folder is created if missing; if that fails the path is still
// returned, and the failure surfaces when something is written there.
std::filesystem::path DataFolder();
// The same folder, without creating it (for tools that only look).
std::filesystem::path DataFolderPath();

// Takes precedence over the environment (set from --data-dir); an empty path clears it.
void SetDataFolderOverride(const std::filesystem::path& folder);

}  // namespace rl

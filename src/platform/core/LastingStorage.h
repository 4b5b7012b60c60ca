#pragma once
// Whether what was written to the data folder lasts. On a desktop the file system keeps it as
// soon as the write returns. A browser page has its files in memory; they last once they are
// copied into the browser's own storage, which happens after the write, and can fail then.
#include <functional>
#include <string>

namespace rl {

// Something in the data folder was written: make it last (at once where it already does).
void PersistDataFolder();

// Told, on the main thread, when a copy to lasting storage failed (with the reason). One
// listener at a time; clearing by another owner leaves it in place.
void SetPersistFailureListener(const void* owner, std::function<void(const std::string&)> listener);
void ClearPersistFailureListener(const void* owner);

// The listener's part: what the lasting-storage layer calls when a copy failed.
void ReportPersistFailure(const std::string& why);

}  // namespace rl

#include "platform/core/LastingStorage.h"

#include <emscripten.h>

// The page mounts the data folder on the browser's IndexedDB and copies it there on request
// (web/shell/boot.js); several requests while a copy runs make one more copy after it.
EM_JS(void, rl_web_persist_data_folder, (), {
    if (Module.revlinePersist) Module.revlinePersist();
});

namespace rl {

void PersistDataFolder() { rl_web_persist_data_folder(); }

}  // namespace rl

// Called by the page when a copy failed.
extern "C" EMSCRIPTEN_KEEPALIVE void rl_web_persist_failed(const char* why) {
    rl::ReportPersistFailure(why ? why : "the browser's storage refused the save");
}

/*
 * Hands the run's exit code to a page hook, if the page defines one.
 */
#include "platform/web/PageBridge.h"

#include <emscripten.h>

EM_JS(void, rl_web_run_ended, (int code), {
    if (Module.revlineRunEnded) Module.revlineRunEnded(code);
});

namespace rl {

void TellPageRunEnded(int code) { rl_web_run_ended(code); }

}  // namespace rl

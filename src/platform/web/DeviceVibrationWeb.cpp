#include "platform/web/DeviceVibration.h"

#include <emscripten.h>

// A browser refuses (and complains on its console) before the page has been touched: asked
// only once it has.
EM_JS(int, rl_web_vibrate, (int milliseconds), {
    if (typeof navigator.vibrate !== 'function') return 0;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return 0;
    return navigator.vibrate(milliseconds) ? 1 : 0;
});

namespace rl {

bool VibrateDevice(int milliseconds) { return rl_web_vibrate(milliseconds) != 0; }

}  // namespace rl

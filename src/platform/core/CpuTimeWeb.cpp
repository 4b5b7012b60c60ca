#include "platform/core/CpuTime.h"

#include <emscripten.h>

namespace rl {

// A page's program runs on the one thread it is given and never waits inside a frame (the
// browser draws after it returns), so its wall clock is its CPU time. The browser rounds it
// to a tenth of a millisecond or so.
double ThreadCpuMilliseconds() { return emscripten_get_now(); }

}  // namespace rl

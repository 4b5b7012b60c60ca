#include "platform/window/FrameLoop.h"

#include <utility>

#include <emscripten.h>
#include <emscripten/stack.h>

#include "platform/web/PageBridge.h"

namespace rl {
namespace {

struct BrowserLoop {
    std::function<bool()> frame;
    std::function<int()> finish;
};

BrowserLoop& Loop() {
    static BrowserLoop loop;
    return loop;
}

void OneFrame(void*) {
    BrowserLoop& loop = Loop();
    if (loop.frame()) return;
    emscripten_cancel_main_loop();
    const int code = loop.finish();
    loop = {};
    TellPageRunEnded(code);
}

}  // namespace

// Leaving main by unwinding passes through the wrappers that C++ exceptions need, and each
// puts the stack pointer back where it was: the callers' frames (the scene, the window, the
// run's state, all living on in the page) would then be overwritten by the next call into the
// program. Once the unwinding is over (a microtask runs after the current script), the stack
// pointer is set below them for good: every later call, each frame included, runs beneath.
EM_JS(void, rl_web_keep_frames_below, (uintptr_t stackPointer), {
    Module.revlineLooping = true;
    Promise.resolve().then(() => { stackRestore(stackPointer); });
});

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish) {
    Loop() = {std::move(frame), std::move(finish)};
    rl_web_keep_frames_below(emscripten_stack_get_current());
    // Zero frames per second: at the browser's own pace (requestAnimationFrame). The last
    // argument leaves this call by unwinding out of main without running the code after it
    // or any destructor, so everything the callers made stays alive while the page runs.
    emscripten_set_main_loop_arg(OneFrame, nullptr, 0, 1);
    return 0;
}

}  // namespace rl

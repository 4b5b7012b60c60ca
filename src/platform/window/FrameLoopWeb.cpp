#include "platform/window/FrameLoop.h"

#include <utility>

#include <emscripten.h>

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

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish) {
    Loop() = {std::move(frame), std::move(finish)};
    // Zero frames per second: at the browser's own pace (requestAnimationFrame). The last
    // argument leaves this call by unwinding out of main without running the code after it,
    // so everything the caller made stays alive while the page runs.
    emscripten_set_main_loop_arg(OneFrame, nullptr, 0, 1);
    return 0;
}

}  // namespace rl

// The windowed loop's start-up hand-over (under Xvfb with the other Render* tests): work that
// waits for the start (the game's clips made ahead) is started once, at the frame the first
// screen is up, or soon all the same when that never comes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Scene.h"
#include "platform/render/RenderWorld.h"
#include "platform/window/WindowedRun.h"

namespace rl {
namespace {

TEST(RenderWindowedRun, WorkThatWaitsForTheStartIsStartedOnceWhenTheFirstScreenIsUp) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        if (std::getenv("REVLINE_REQUIRE_DISPLAY")) FAIL() << "no display";
        GTEST_SKIP() << "no display to render on; run under xvfb-run";
    }
    struct Case {
        const char* what;
        int usableFrom;  // the frame the first screen passes its test; 0: no test; -1: never
        int startedAt;
    };
    const Case cases[] = {
        {"a screen usable from its third frame", 3, 3},
        {"no test of the first screen", 0, 1},
        {"a screen that never passes its test", -1, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.System<RenderWorld>().quality().targetFrameRate = 0;  // no pacing: the test waits for nothing
        WindowedRunOptions options;
        options.width = 64;
        options.height = 48;
        options.hidden = true;
        options.frames = 70;
        options.frameTime = 1.0 / 60.0;
        int frame = 0;
        options.afterTick = [&] {
            ++frame;
            return true;
        };
        if (c.usableFrom != 0) options.interactive = [&] { return c.usableFrom > 0 && frame >= c.usableFrom; };
        int calls = 0, calledAt = 0;
        options.started = [&] {
            ++calls;
            calledAt = frame;
        };
        ASSERT_EQ(RunWindowed(scene, options), 0);
        EXPECT_EQ(frame, 70);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(calledAt, c.startedAt);
    }
}

}  // namespace
}  // namespace rl

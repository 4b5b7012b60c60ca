/*
 * Plays a scene in a window: it opens the window, attaches the renderer, then repeats a frame
 * until a frame limit, a close request or a callback ends the run. Each frame pumps events into
 * Input, ticks the scene (which submits the drawing too), matches text input to the interface,
 * presents and, outside screenshot runs, waits. Finishing saves the screenshot, takes the renderer
 * and the rumble backends off the window, prints the measurements and settles the exit code. Both
 * steps are lambdas that share the locals of RunWindowed by reference, so they may run only while
 * that call is alive.
 */
#include "platform/window/WindowedRun.h"

#include <algorithm>
#include <optional>
#include <chrono>
#include <iostream>

#include "platform/audio/Audio.h"
#include "platform/core/HeapCount.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Scene.h"
#include "platform/core/StartupTimeline.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/FrameLoop.h"
#include "platform/window/FrameProfiler.h"
#include "platform/window/Window.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/DeviceVibration.h"
#endif

namespace rl {
namespace {

using Clock = std::chrono::steady_clock;

// Negative when b lies before a.
double MillisecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Divides by 1024 twice: 1572864 bytes come to 1.5.
std::string Mebibytes(std::size_t bytes) { return FormatFixed(double(bytes) / (1024.0 * 1024.0), 1) + " MiB"; }

// Our own heap beside what the libraries (the GL driver above all) hold, taken while the
// scene is still up.
void PrintMemory(std::ostream& out, const HeapFigures& heap) {
    out << "memory: ";
    if (heap.counted) {
        out << "our own heap (the game's C++ allocations) " << Mebibytes(heap.ownBytes) << " at the last frame, peak "
            << Mebibytes(heap.ownPeakBytes) << " (" << heap.ownAllocations << " allocations); other libraries' C++ heap "
            << "(the GL driver's shader compiler) " << Mebibytes(heap.otherBytes) << ", peak " << Mebibytes(heap.otherPeakBytes)
            << "; ";
    } else {
        out << "our own heap not counted in this program; ";
    }
    // Zero means the allocator gives no figure, so it is printed as unknown and not as an empty
    // heap.
    const std::size_t mallocHeap = MallocHeapInUse();
    out << "the whole malloc heap (every library's) "
        << (mallocHeap > 0 ? Mebibytes(mallocHeap) : std::string("not known (another allocator)")) << "; peak resident "
        << Mebibytes(PeakResidentBytes()) << "\n";
}

}  // namespace

// Returns 1 if the window or the renderer cannot be set up; after that the result comes from the
// finish step. The scene belongs to the caller and outlives the window, so whatever its systems
// hold of the window must be let go before returning.
int RunWindowed(Scene& scene, const WindowedRunOptions& options) {
    // Stands in when the caller brings no timeline, so the marks below need no null checks.
    StartupTimeline ownTimeline;
    StartupTimeline& startup = options.startup ? *options.startup : ownTimeline;
    RenderWorld& world = scene.System<RenderWorld>();
    world.quality().shadows = options.shadows;
    world.quality().antiAliasing = options.msaa ? 2 : 0;

    WindowOptions windowOptions;
    windowOptions.title = options.title;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.hidden = options.hidden;
    windowOptions.targetFrameRate = world.quality().targetFrameRate;
    std::string error;
    std::unique_ptr<Window> window = Window::Open(windowOptions, &error);
    if (!window) {
        std::cerr << "revline: no window: " << error << "\n";
        return 1;
    }
    startup.Mark("window");
    Renderer& renderer = scene.System<Renderer>();
    // Needs the GL context, which Window::Open has left current.
    if (!renderer.Attach(*window)) {
        std::cerr << "revline: the renderer could not be set up (see the log)\n";
        return 1;
    }
    startup.Mark("renderer");
    Input& input = scene.System<Input>();
    // The pad rumbles through the window that owns it; dropped again before the window goes.
    Haptics& haptics = scene.System<Haptics>();
    // Holds a bare pointer to the window, while Haptics lives on in the scene. The finish step
    // must clear it before the window is destroyed.
    haptics.setPadBackend([w = window.get()](float strength, int ms) { return w->Rumble(strength, ms); });
#ifdef __EMSCRIPTEN__
    // A phone vibrates instead, where the browser lets a page.
    haptics.setDeviceBackend([](float, int ms) { return VibrateDevice(ms); });
#endif
    scene.setProfiling(options.profile);
    // Gives 0 when not profiling, which spares the clock reads and makes every difference of two
    // readings 0.
    const auto cpuNow = [&] { return options.profile ? ThreadCpuMilliseconds() : 0.0; };

    const bool shooting = !options.screenshot.empty();
    // Zero means no limit. A screenshot without a frame count runs one frame; with a count of 5 it
    // runs five, and the picture is taken after the last.
    const int frames = options.frames > 0 ? options.frames : (shooting ? 1 : 0);
    // Game logic is the scene's tick without the renderer's part; "frame cpu" adds the render
    // submission's main-thread CPU time, which leaves out waiting for a software driver's
    // rasteriser threads (they stand in for a GPU). The submission splits into the renderer's
    // own work and the time inside GL calls (the driver's, on this thread). Presenting is
    // timed apart: it is the window system's copy of the finished picture. The wall times show
    // the waits.
    int usableFrame = 0;
    FrameProfiler ownFrameCpu;
    // The game's own heap allocations (every thread's) from one frame's tick to the next.
    FrameProfiler allocations;
    FrameProfiler frameCpu, logic, submitWall, submitCpu, ownCpu, driverCpu, presentCpu, tickWall, whole, uiCpu, uiOwnCpu, audioCpu;
    Clock::time_point previous = Clock::now();
    // Only the first tick uses this guess, as there is no measured frame yet.
    float lastFrame = 1.f / 60.f;
    int i = 0;
    // One frame; false when the run is over (before this frame, or after it).
    const auto frame = [&]() -> bool {
        // Checked before anything is done, so a run of N frames ticks exactly N times unless it is
        // stopped earlier.
        if (frames != 0 && i >= frames) return false;
        const Clock::time_point start = Clock::now();
        window->PumpEvents(&input);
        // Comes after the pump, so a close request ends the run without another tick.
        if (window->quitRequested() || (options.shouldStop && options.shouldStop())) return false;
        // Read again every frame, so a change in the quality settings takes hold without a
        // restart.
        window->setTargetFrameRate(world.quality().targetFrameRate);

        // A fixed frameTime makes every step the same, however long frames really take. Otherwise
        // the last frame's length is used, capped at a quarter second: after a two-second stall
        // the game moves on by 0.25 s, not 2.
        const float dt = options.frameTime > 0.0 ? float(options.frameTime) : std::clamp(lastFrame, 0.f, 0.25f);
        if (options.beforeTick) options.beforeTick(dt);
        const Clock::time_point tickStart = Clock::now();
        const std::uint64_t allocationsBefore = options.profile ? CurrentHeap().ownAllocations : 0;
        const double tickCpuStart = cpuNow();
        scene.Tick(dt);
        const double tickCpu = cpuNow() - tickCpuStart;
        if (options.profile) allocations.Add(double(CurrentHeap().ownAllocations - allocationsBefore));
        tickWall.Add(MillisecondsBetween(tickStart, Clock::now()));
        // Must be read after the tick, which is what renders and fills in these figures.
        const RenderStats& stats = renderer.stats();
        // The tick's CPU time includes the render submission, so the parts are found by
        // subtraction. With a tick of 8 ms, a submission of 5 and 2 of those the renderer's own,
        // the logic took 3, the driver 3 and our own code 3 + 2 = 5. The floor at 0 covers
        // readings that do not quite match, and runs where the tick's time is not measured.
        logic.Add(std::max(tickCpu - stats.submitCpuMs, 0.0));
        submitWall.Add(stats.submitMs);
        submitCpu.Add(stats.submitCpuMs);
        ownCpu.Add(stats.ownCpuMs);
        driverCpu.Add(std::max(stats.submitCpuMs - stats.ownCpuMs, 0.0));
        frameCpu.Add(tickCpu);
        ownFrameCpu.Add(std::max(tickCpu - stats.submitCpuMs, 0.0) + stats.ownCpuMs);
        // What the interface and the sound cost of that (both inside frame cpu).
        const UiSystem* uiSystem = scene.FindSystem<UiSystem>();
        // The interface spends time in two places, at its own frame start and during rendering, so
        // both are added. A scene without an interface counts 0 for the first part.
        const double uiFrameStart = uiSystem ? uiSystem->stats().frameStartCpuMs : 0.0;
        uiCpu.Add(uiFrameStart + stats.uiCpuMs);
        uiOwnCpu.Add(uiFrameStart + stats.uiBuildCpuMs);
        const AudioSystem* audioSystem = scene.FindSystem<AudioSystem>();
        audioCpu.Add(audioSystem ? audioSystem->frameCpuMs() : 0.0);
        // The keyboard (a phone's on-screen one) is up while a text field has the focus.
        if (const UiSystem* ui = scene.FindSystem<UiSystem>(); ui && ui->wantsTextInput() != window->isTextInputActive()) {
            // Reached only when the wish and the window's state differ, so each change leads to
            // one call and not one per frame.
            if (ui->wantsTextInput()) {
                window->StartTextInput();
            } else {
                window->StopTextInput();
            }
        }
        // The answer is kept until the end: the frame that asks to stop is still presented,
        // measured and counted.
        const bool goOn = !options.afterTick || options.afterTick();
        const double presentStart = cpuNow();
        window->SwapBuffers();
        presentCpu.Add(cpuNow() - presentStart);
        // Marked after the swap, so the time includes handing over the first picture.
        if (i == 0) startup.Mark("first frame");
        // Asked after each frame until it first says yes; then the timeline is finished and the
        // question is not put again. The frame number counts from 1.
        if (!startup.finished() && options.interactive && options.interactive()) {
            usableFrame = i + 1;
            startup.Finish("frames until usable");
        }
        // Screenshot runs go as fast as they can; play is paced.
        if (!shooting) window->WaitForNextFrame();

        const Clock::time_point end = Clock::now();
        whole.Add(MillisecondsBetween(start, end));
        // Measured from the end of one frame to the end of the next, so the wait for pacing is
        // part of the next dt.
        lastFrame = float(std::chrono::duration<double>(end - previous).count());
        previous = end;
        ++i;
        return goOn;
    };

    // Runs after the last frame, while the window and its context still exist. The steps up to the
    // detaching depend on their order.
    const auto finish = [&]() -> int {
        // A copy, not a reference, so the report below does not depend on what detaching does to
        // the renderer's figures. The heap is read here for the same reason.
        const RenderStats last = renderer.stats();
        const HeapFigures heap = CurrentHeap();
        int code = 0;
        // Has to come before Detach, as the picture is read through the renderer. A failed save
        // turns the exit code to 1, but the clean-up and the report still follow.
        if (shooting && !renderer.SaveScreenshot(options.screenshot)) code = 1;
        if (shooting && code == 0) Log::Info("screenshot written to " + options.screenshot);
        renderer.Detach();
        // Empty backends replace the ones set above, so a later rumble from the scene cannot reach
        // a destroyed window.
        haptics.setPadBackend({});
        haptics.setDeviceBackend({});
        if (options.profile) {
            if (options.interactive) {
                std::cout << "cold start (launch to the first frame a player can use): "
                          << (startup.finished() ? FormatFixed(startup.totalMs(), 0) + " ms (frame " +
                                                       std::to_string(usableFrame) + ")"
                                                 : std::string("not reached"))
                          << "\n";
                // Takes out the delay that is there by design, leaving the real loading time: 3000
                // ms in all with a delay of 1.2 s gives 1800 ms.
                if (startup.finished() && options.openingDelaySeconds > 0.0) {
                    const double delayMs = options.openingDelaySeconds * 1000.0;
                    std::cout << "  without the screen's designed opening delay of " << FormatFixed(delayMs, 0)
                              << " ms: " << FormatFixed(std::max(startup.totalMs() - delayMs, 0.0), 0) << " ms\n";
                }
                std::cout << "  start-up: " << startup.Summary() << "\n";
            }
            std::cout << "frame cpu of our own code (game logic, ui, renderer's own work; not the GL driver): "
                      << ownFrameCpu.Summary() << "\n";
            std::cout << "frame cpu (game logic + render submission): " << frameCpu.Summary() << "\n";
            std::cout << "  game logic (scene tick without rendering, cpu): " << logic.Summary() << "\n";
            std::cout << "  render submission (main-thread cpu): " << submitCpu.Summary() << "\n";
            std::cout << "    renderer's own work (batching, culling, sorting, ui layout): " << ownCpu.Summary() << "\n";
            std::cout << "    inside GL calls (the driver on this thread): " << driverCpu.Summary() << "\n";
            std::cout << "  of which the ui (layout, pointer routing, draw list, its gl calls): " << uiCpu.Summary() << "\n";
            std::cout << "    the ui's own work, without its gl calls: " << uiOwnCpu.Summary() << "\n";
            std::cout << "  of which the sound (mix snapshot; the mixing too without a sound device): " << audioCpu.Summary()
                      << "\n";
            // Without allocation counting the figures would say nothing, so the line is left out.
            if (heap.counted)
                std::cout << "  the game's own heap allocations per frame (all threads): median "
                          << FormatFixed(allocations.Median(), 0) << ", 99th percentile "
                          << FormatFixed(allocations.Percentile(99.0), 0) << "\n";
            std::cout << "  render submission (wall, driver waits included): " << submitWall.Summary() << "\n";
            std::cout << "  scene tick (wall): " << tickWall.Summary() << "\n";
            std::cout << "  presenting (swap, cpu; not in frame cpu): " << presentCpu.Summary() << "\n";
            std::cout << "  last frame: " << last.drawCalls << " draw calls, " << last.triangles << " triangles, " << last.meshesDrawn << " meshes drawn ("
                      << last.staticMeshes << " in " << last.staticBatches << " static batches), " << last.meshesCulled
                      << " culled, " << last.shadowCasters << " shadow casters, " << last.meshesTransformed
                      << " meshes transformed\n";
            std::cout << "  last frame: shadow pass " << (last.shadowsDrawn ? "drawn" : "none") << ", MSAA "
                      << (last.msaaSamples > 0 ? std::to_string(last.msaaSamples) + " samples" : std::string("off")) << "\n";
            // The rate is an average over the run: 120 frames in 2000 ms give 60.0. With no time
            // gathered, 0 is printed instead of dividing by zero.
            const double seconds = whole.total() / 1000.0;
            std::cout << "whole frame (with presenting" << (shooting ? "" : " and pacing") << "): " << whole.Summary()
                      << ", " << FormatFixed(seconds > 0.0 ? double(whole.count()) / seconds : 0.0, 1)
                      << " frames per second\n";
            PrintMemory(std::cout, heap);
        }
        // The caller's exitCode sees the screenshot's result and has the last word.
        return options.exitCode ? options.exitCode(code) : code;
    };
    // The loop calls frame until it returns false; the value of finish becomes the program's
    // result.
    return RunFrameLoop(frame, finish);
}

}  // namespace rl

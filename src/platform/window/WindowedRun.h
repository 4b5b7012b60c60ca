#pragma once
// The windowed game loop: opens the window, attaches the renderer to the scene, then each
// frame pumps events into Input, ticks the scene (which draws in its EndFrame), shows the
// picture and waits for the target frame rate, until the window is closed or the frame
// count is reached.
#include <chrono>
#include <functional>
#include <string>

namespace rl {

class Scene;
class StartupTimeline;

struct WindowedRunOptions {
    std::string title = "RevLine";
    int width = 1280;
    int height = 720;
    int frames = 0;           // 0: until the window is closed (1 when a screenshot is asked for)
    std::string screenshot;   // PNG of the last frame, written before exit
    bool shadows = true;
    bool msaa = true;
    bool profile = false;     // print frame-time statistics at exit
    double frameTime = 0.0;   // above 0: every frame advances the game by this much
    bool hidden = false;
    // Asked before each frame; true ends the run as closing the window does.
    std::function<bool()> shouldStop;
    // Asked after each shown frame until it first says yes: the game's first screen a player
    // can use is up. With `profile`, the time from launch to that frame is the cold start.
    std::function<bool()> interactive;
    // How long that screen waits on purpose before it opens (its own animation): reported
    // apart from the cold start.
    double openingDelaySeconds = 0.0;
    // Called once when the start is over: at the frame `interactive` first says yes, or after
    // the first frame when there is no such test. Work that can wait for it waits there.
    std::function<void()> started;
    // Given, the window's, renderer's and first frames' phases are added to it.
    StartupTimeline* startup = nullptr;
    // Around each scene tick: before it (after the window's events, with the frame's length),
    // and after it, before the picture is shown (false ends the run after this frame).
    std::function<void(float)> beforeTick;
    std::function<bool()> afterTick;
    // Turns the run's own exit code into the process's (a script's verdict) when it ends.
    std::function<int(int)> exitCode;
};

// The process exit code: 0, or 1 when no window could be opened or the screenshot failed
// (through `exitCode` when given). In a browser the frames run from the page's animation
// frames and this does not return; the code goes to the page when the run ends.
int RunWindowed(Scene& scene, const WindowedRunOptions& options);

}  // namespace rl

#pragma once
// Plays a UiScript on a running scene as a player would: its taps, holds and drags are
// pointer events fed into the Input (the left mouse button as one finger, held targets as
// further fingers), its keys and typing go the same way, so everything it does passes the
// UI system's routing like a real finger. Frame by frame: BeforeTick before each scene tick
// (after the window's own events), AfterTick after it.
//
// Exit codes: 0 when the script ends or says quit, 3 for a failed expectation or a target
// that never showed up (the message names what was visible instead), 1 for a screenshot that
// could not be written, 2 for a screenshot asked of a run without a window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/UiScript.h"
#include "platform/window/TouchTracker.h"

namespace rl {

class Input;
class Scene;
class UiSystem;
class VirtualPad;

class UiScriptPlayer {
public:
    UiScriptPlayer(Scene& scene, UiScript script, bool canScreenshot);
    ~UiScriptPlayer();

    void BeforeTick(float frameSeconds);
    void AfterTick();

    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }
    // Why it failed ("<file>:<line>: ..."), empty on success.
    const std::string& message() const { return message_; }
    // Game seconds the script has run.
    double clock() const { return clock_; }

    // Ticks the scene at a fixed frame length until the script is over, or for at most
    // `maxFrames` frames when that is above 0 (the script is then unfinished); the exit code.
    int RunHeadless(float frameSeconds, int maxFrames = 0);

    // Reference coordinates (1280x720, from the top left) to screen pixels (from the bottom left).
    Vec2 ToScreen(Vec2 reference) const;

private:
    enum class Progress { NextStep, NextFrame };
    struct HeldFinger {
        UiTarget target;
        std::int64_t finger = 0;
        Vec2 at{0.f};
    };

    Progress Run(const UiStep& step);
    Progress Tap(const UiStep& step);
    Progress Hold(const UiStep& step);
    Progress Release(const UiStep& step);
    Progress Drag(const UiStep& step);
    Progress Type(const UiStep& step);
    Progress Key(const UiStep& step);
    Progress ExpectText(const UiStep& step);
    Progress ExpectControlSize(const UiStep& step);
    Progress State(const UiStep& step);
    Progress Screenshot(const UiStep& step);
    Progress Pad(const UiStep& step);
    // Sets a pad control: on the virtual pad through SDL in a window, straight into the
    // Input's pad in a headless run (which has no SDL).
    void SetPad(const UiPadControl& control, bool down);

    // Where the target is on screen; false while it is not (yet) there.
    bool Locate(const UiTarget& target, Vec2& at) const;
    // Waits for a target up to the limit, then fails the step naming what was there.
    Progress WaitOrFail(const UiStep& step, double limit, const std::string& problem);
    void Fail(const UiStep& step, const std::string& problem, int code = 3);
    void Finish(int code, std::string message);
    double sinceStepStart() const { return clock_ - stepStart_; }
    static std::string Describe(const UiTarget& target);

    Scene& scene_;
    Input& input_;
    UiSystem& ui_;
    UiScript script_;
    bool canScreenshot_ = false;
    TouchTracker touches_;
    std::vector<HeldFinger> held_;
    std::int64_t nextFinger_ = 1;
    size_t index_ = 0;
    int phase_ = 0;
    double clock_ = 0.0;
    double stepStart_ = 0.0;
    float frame_ = 0.f;
    Vec2 pointer_{0.f};  // where the mouse finger is
    std::string pendingShot_;
    std::unique_ptr<VirtualPad> virtualPad_;
    bool finished_ = false;
    int exitCode_ = 0;
    std::string message_;
};

// The line of the first screenshot step, 0 when there is none (a headless run refuses those).
int FirstScreenshotLine(const UiScript& script);
// The process exit code of a played script, its failure told on stderr. `runCode` is what the
// window loop returned (non-zero when it could not run).
int UiScriptExitCode(const UiScriptPlayer& player, int runCode);

}  // namespace rl

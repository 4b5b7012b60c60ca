/*
 * Plays a parsed script against a live scene by reporting touches, mouse, keys, text and pad to
 * its input. BeforeTick runs steps until one needs a frame to pass, the scene ticks, then
 * AfterTick moves the clock and writes a requested screenshot; the calls must keep that order, as
 * in RunHeadless. A step is a small state machine: phase_ remembers between frames how far it got
 * and returns to 0 when index_ moves on. Finish settles the result once, and Fail goes through it
 * with the script line in front of the message.
 */
#include "app/UiScriptPlayer.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/ui/UiScreenReader.h"
#include "frontend/CanvasManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/PrintableText.h"
#include "platform/core/Scene.h"
#include "platform/core/StopSignal.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/VirtualPad.h"

namespace rl {
namespace {

// Steps that end within the same frame (waits already over, expectations met) run on
// without a tick in between; this many at most, so a script can never spin a frame forever.
constexpr int kStepsPerFrame = 10000;
// A moment of game time so that "wait 1" after 60 frames of 1/60 s is over, not one short.
constexpr double kTimeSlack = 1e-6;

// "Menu Canvas/Top Pannel/Medal Button", as tap-path takes it.
std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

// "Menu Canvas/.../Back Button 34x34, ..." for the controls under `pixels` either way; empty when none is.
std::string SmallControls(const UiScreenReader& reader, double pixels) {
    std::string out;
    for (const VisibleControl& c : reader.controls()) {
        // touchBox holds one corner in x, y and the opposite one in z, w. The test uses exact
        // sizes and only the text is rounded, so at 44 a control 43.6 wide is listed although it
        // prints as 44.
        const float w = c.touchBox.z - c.touchBox.x, h = c.touchBox.w - c.touchBox.y;
        if (w >= pixels && h >= pixels) continue;
        out += (out.empty() ? "" : ", ") + PathOf(*c.object) + " " + std::to_string(int(std::lround(w))) + "x" +
               std::to_string(int(std::lround(h)));
    }
    return out;
}

}  // namespace

// canScreenshot decides more than its name says: Pad also reads it to choose between a virtual pad
// and reporting pad state directly.
UiScriptPlayer::UiScriptPlayer(Scene& scene, UiScript script, bool canScreenshot)
    : scene_(scene),
      input_(scene.System<Input>()),
      ui_(scene.System<UiSystem>()),
      script_(std::move(script)),
      canScreenshot_(canScreenshot) {}

UiScriptPlayer::~UiScriptPlayer() = default;

// Reference y counts down from the top and screen y up from the bottom, hence the subtraction. On
// a 1920x1080 screen, 320 180 becomes 480 810.
Vec2 UiScriptPlayer::ToScreen(Vec2 reference) const {
    const Vec2 screen = ui_.screenSize();
    return {reference.x / kUiScriptReference.x * screen.x, screen.y - reference.y / kUiScriptReference.y * screen.y};
}

// Once finished_ is set no step runs, but touches are still reported, so the fingers cancelled by
// Finish can reach the input.
void UiScriptPlayer::BeforeTick(float frameSeconds) {
    frame_ = frameSeconds;
    for (int i = 0; i < kStepsPerFrame && !finished_; ++i) {
        if (index_ >= script_.steps.size()) {
            Finish(0, {});
            break;
        }
        // NextFrame leaves index_ and phase_ alone, so the same step runs again next frame. A
        // failed step leaves here too, with finished_ set and index_ still on it.
        if (Run(script_.steps[index_]) == Progress::NextFrame) break;
        ++index_;
        phase_ = 0;
        stepStart_ = clock_;
    }
    // Every frame, so fingers that lift are seen ending; this replaces what the window saw.
    input_.ReportTouches(touches_.TakeFrame());
}

void UiScriptPlayer::AfterTick() {
    // Time is the sum of the frame lengths passed in, so waits count game time, not real time.
    clock_ += frame_;
    if (pendingShot_.empty()) return;
    const std::string file = std::exchange(pendingShot_, {});
    const Renderer* renderer = scene_.FindSystem<Renderer>();
    if (!renderer || !renderer->attached() || !renderer->SaveScreenshot(file)) {
        // index_ still points at the screenshot step, because that step returned NextFrame after
        // setting pendingShot_.
        Fail(script_.steps[index_], "the screenshot " + file + " could not be written (see the log)", 1);
        return;
    }
    Log::Info("screenshot written to " + file);
}

// A maxFrames of 0 or less means no frame limit. The result is the script's exit code, or 1 when
// the limit or a stop request comes first.
int UiScriptPlayer::RunHeadless(float frameSeconds, int maxFrames) {
    // Asked to stop (a signal), the run ends as one cut short by --frames does.
    for (int frame = 0; (maxFrames <= 0 || frame < maxFrames) && !StopRequested(); ++frame) {
        BeforeTick(frameSeconds);
        // Checked before the tick so that no frame is played after the script's end. The second
        // check is for a screenshot that could not be written.
        if (finished_) return exitCode_;
        scene_.Tick(frameSeconds);
        AfterTick();
        if (finished_) return exitCode_;
    }
    return 1;
}

void UiScriptPlayer::Finish(int code, std::string message) {
    // The first outcome stands; a later call changes neither the code nor the message.
    if (finished_) return;
    finished_ = true;
    exitCode_ = code;
    message_ = std::move(message);
    // Nothing stays pressed after the script: lift every finger it had down, unplug the pad.
    touches_.CancelAll();
    virtualPad_.reset();
}

void UiScriptPlayer::Fail(const UiStep& step, const std::string& problem, int code) {
    Finish(code, script_.file + ":" + std::to_string(step.line) + ": " + problem);
}

std::string UiScriptPlayer::Describe(const UiTarget& target) {
    switch (target.kind) {
        // The script's own words, shown as escapes where they are not printable.
        case UiTarget::Kind::Text: return "\"" + Printable(target.text) + "\"";
        case UiTarget::Kind::Path: return Printable(target.text);
        case UiTarget::Kind::At: return std::to_string(int(target.at.x)) + " " + std::to_string(int(target.at.y));
        case UiTarget::Kind::None: break;
    }
    return "?";
}

UiScriptPlayer::Progress UiScriptPlayer::Run(const UiStep& step) {
    switch (step.kind) {
        case UiStepKind::Wait: return sinceStepStart() + kTimeSlack >= step.seconds ? Progress::NextStep : Progress::NextFrame;
        case UiStepKind::Tap: return Tap(step);
        case UiStepKind::Hold: return Hold(step);
        case UiStepKind::Release:
        case UiStepKind::ReleaseAll: return Release(step);
        case UiStepKind::Drag: return Drag(step);
        case UiStepKind::Type: return Type(step);
        case UiStepKind::Key: return Key(step);
        case UiStepKind::ExpectText: return ExpectText(step);
        case UiStepKind::ExpectControlSize: return ExpectControlSize(step);
        case UiStepKind::ExpectState:
        case UiStepKind::WaitState: return State(step);
        case UiStepKind::Screenshot: return Screenshot(step);
        case UiStepKind::Quit: Finish(0, {}); return Progress::NextFrame;
        case UiStepKind::PadPress:
        case UiStepKind::PadHold:
        case UiStepKind::PadRelease: return Pad(step);
    }
    return Progress::NextStep;
}

// Gives a place in screen coordinates, or false with at untouched. Text and paths are looked up
// afresh on each call, so a waiting step finds a control that appears later. A point is always
// found, so tap-at never waits.
bool UiScriptPlayer::Locate(const UiTarget& target, Vec2& at) const {
    switch (target.kind) {
        case UiTarget::Kind::Text: {
            const UiScreenReader reader(ui_);
            const VisibleControl* control = reader.FindControl(target.text);
            if (!control) return false;
            at = control->center;
            return true;
        }
        case UiTarget::Kind::Path: {
            // The finger goes to the object's middle; whatever is on top there takes it, as it would.
            GameObject* object = scene_.Find(target.text);
            if (!object || !object->activeInHierarchy()) return false;
            // Brings the layout up to date before the object's frame is read from it.
            ui_.UpdateLayout();
            const UiNode* node = ui_.NodeOf(*object);
            if (!node) return false;
            at = node->frame.ToScreen(node->frame.rect.center());
            return true;
        }
        case UiTarget::Kind::At: at = ToScreen(target.at); return true;
        case UiTarget::Kind::None: break;
    }
    return false;
}

// Keeps an unmet step alive until limit seconds after its start, then fails it. NextFrame is right
// in both cases, since finished_ ends the loop after a failure. A limit of 0 fails on the first
// call, which is how expect-state means now.
UiScriptPlayer::Progress UiScriptPlayer::WaitOrFail(const UiStep& step, double limit, const std::string& problem) {
    if (sinceStepStart() + kTimeSlack < limit) return Progress::NextFrame;
    Fail(step, problem + "; visible: " + UiScreenReader(ui_).Describe());
    return Progress::NextFrame;
}

// Presses in one frame and lifts in the next, so a tick sees the finger down; the following step
// starts in the third frame.
UiScriptPlayer::Progress UiScriptPlayer::Tap(const UiStep& step) {
    switch (phase_) {
        case 0: {
            Vec2 at;
            if (!Locate(step.target, at)) {
                const std::string what = step.target.kind == UiTarget::Kind::Text
                                             ? "no visible, interactable control shows " + Describe(step.target)
                                             : "no active interface object at " + Describe(step.target);
                return WaitOrFail(step, kUiScriptTargetWait, "tap: " + what);
            }
            // Kept so that the lift lands on the pressed spot even if the control moves meanwhile.
            pointer_ = at;
            touches_.MouseDown(at);
            // The press is reported as mouse state as well as a touch, so phase 1 has to end both.
            input_.ReportMousePosition(at);
            input_.ReportMouseButton(0, true);
            phase_ = 1;
            return Progress::NextFrame;
        }
        case 1:
            touches_.MouseUp(pointer_);
            input_.ReportMouseButton(0, false);
            phase_ = 2;
            return Progress::NextFrame;
        default: return Progress::NextStep;
    }
}

UiScriptPlayer::Progress UiScriptPlayer::Hold(const UiStep& step) {
    if (phase_ == 1) return Progress::NextStep;
    Vec2 at;
    if (!Locate(step.target, at))
        return WaitOrFail(step, kUiScriptTargetWait, "hold: nothing to hold at " + Describe(step.target));
    // Each hold takes a new finger number, so several can be down together. The target is stored
    // for Release to match, and the point so that the finger lifts where it went down.
    HeldFinger finger{step.target, nextFinger_++, at};
    touches_.FingerDown(finger.finger, at);
    held_.push_back(finger);
    phase_ = 1;
    return Progress::NextFrame;
}

UiScriptPlayer::Progress UiScriptPlayer::Release(const UiStep& step) {
    if (phase_ == 1) return Progress::NextStep;
    const bool all = step.kind == UiStepKind::ReleaseAll;
    // Kind, text and point must all agree: a finger from hold "Gas" is not lifted by release-path
    // Gas. Two holds on equal targets go up with one release.
    auto lifts = [&](const HeldFinger& f) { return all || f.target == step.target; };
    // A bare release with nothing held is no error and just takes a frame.
    if (!all && std::none_of(held_.begin(), held_.end(), lifts)) {
        Fail(step, "release: nothing is held as " + Describe(step.target));
        return Progress::NextFrame;
    }
    for (const HeldFinger& f : held_)
        if (lifts(f)) touches_.FingerUp(f.finger, f.at);
    std::erase_if(held_, lifts);
    phase_ = 1;
    return Progress::NextFrame;
}

UiScriptPlayer::Progress UiScriptPlayer::Drag(const UiStep& step) {
    const Vec2 from = ToScreen(step.from), to = ToScreen(step.to);
    switch (phase_) {
        case 0:
            pointer_ = from;
            touches_.MouseDown(from);
            input_.ReportMousePosition(from);
            input_.ReportMouseButton(0, true);
            phase_ = 1;
            return Progress::NextFrame;
        case 1: {
            // The share of the way covered. This phase first runs a frame after the press: with S
            // of 1 and frames of 0.25 s the pointer goes to about 0.25, 0.5, 0.75 and 1 of the
            // way. An S of 0 must not be divided by, so it goes straight to the end.
            const double t = step.seconds > 0.0 ? std::min(1.0, (sinceStepStart() + kTimeSlack) / step.seconds) : 1.0;
            const Vec2 at = from + (to - from) * float(t);
            // A real mouse moves the pointer and reports its motion on the mouse axes too.
            input_.ReportMouseMotion((at - pointer_) * kMouseAxisPerPixel);
            input_.ReportMousePosition(at);
            touches_.MouseMove(at);
            // Set only after the motion was worked out from the old position, or that motion would
            // be zero.
            pointer_ = at;
            // The lift waits one more frame, so a tick sees the finger at the end point while
            // still down.
            if (t >= 1.0) phase_ = 2;
            return Progress::NextFrame;
        }
        case 2:
            touches_.MouseUp(to);
            input_.ReportMouseButton(0, false);
            phase_ = 3;
            return Progress::NextFrame;
        default: return Progress::NextStep;
    }
}

UiScriptPlayer::Progress UiScriptPlayer::Type(const UiStep& step) {
    if (phase_ == 1) return Progress::NextStep;
    // Fails at once instead of waiting, so the field must have the focus by the time this step
    // starts.
    if (!ui_.focusedField()) {
        Fail(step, "type: no text field has the focus (tap one first); visible: " + UiScreenReader(ui_).Describe());
        return Progress::NextFrame;
    }
    input_.ReportText(step.text);
    phase_ = 1;
    return Progress::NextFrame;
}

// The key is down for one tick: pressed before it and released before the next.
UiScriptPlayer::Progress UiScriptPlayer::Key(const UiStep& step) {
    switch (phase_) {
        case 0:
            input_.ReportKey(step.key, true);
            phase_ = 1;
            return Progress::NextFrame;
        case 1:
            input_.ReportKey(step.key, false);
            phase_ = 2;
            return Progress::NextFrame;
        default: return Progress::NextStep;
    }
}

UiScriptPlayer::Progress UiScriptPlayer::ExpectText(const UiStep& step) {
    if (UiScreenReader(ui_).HasText(step.text)) return Progress::NextStep;
    return WaitOrFail(step, kUiScriptTargetWait, "expect-text: \"" + Printable(step.text) + "\" is not on screen");
}

UiScriptPlayer::Progress UiScriptPlayer::ExpectControlSize(const UiStep& step) {
    // An empty list is a pass, and that includes a screen with no controls on it.
    const std::string small = SmallControls(UiScreenReader(ui_), step.pixels);
    if (small.empty()) return Progress::NextStep;
    // A screen that is still opening may show its controls scaled down for a moment.
    if (sinceStepStart() + kTimeSlack < kUiScriptTargetWait) return Progress::NextFrame;
    // Words its own failure instead of using WaitOrFail, so that the message ends with the small
    // controls.
    Fail(step, "expect-control-size: under " + std::to_string(int(step.pixels)) + " pixels: " + small);
    return Progress::NextFrame;
}

UiScriptPlayer::Progress UiScriptPlayer::State(const UiStep& step) {
    const CanvasManager* canvas = CanvasManager::Instance;
    // Without the state machine even wait-state fails at once, whatever time it has left.
    if (!canvas) {
        Fail(step, "there is no main-state machine in this scene");
        return Progress::NextFrame;
    }
    if (canvas->mainState == step.state) return Progress::NextStep;
    const std::string problem = std::string(step.kind == UiStepKind::ExpectState ? "expect-state" : "wait-state") + ": " +
                                MainStateName(step.state) + " expected, the state is " + MainStateName(canvas->mainState);
    return WaitOrFail(step, step.kind == UiStepKind::ExpectState ? 0.0 : step.seconds, problem);
}

UiScriptPlayer::Progress UiScriptPlayer::Screenshot(const UiStep& step) {
    if (phase_ == 1) return Progress::NextStep;
    if (!canScreenshot_) {
        Fail(step, "screenshot needs a window; run without --headless", 2);
        return Progress::NextFrame;
    }
    // Only notes the name: AfterTick writes the picture after the tick, and the step holds its
    // place until the next frame.
    pendingShot_ = step.text;
    phase_ = 1;
    return Progress::NextFrame;
}

// Returns 0 when the script takes no screenshot; parsed lines count from 1, so 0 is never a real
// one.
int FirstScreenshotLine(const UiScript& script) {
    for (const UiStep& step : script.steps)
        if (step.kind == UiStepKind::Screenshot) return step.line;
    return 0;
}

// A nonzero runCode wins, and the script's message is then not printed. A script cut short gives 1
// even if its steps had gone well so far.
int UiScriptExitCode(const UiScriptPlayer& player, int runCode) {
    if (runCode != 0) return runCode;
    if (!player.finished()) {
        std::cerr << "revline: the run ended (--frames, or the window closed) before the script did\n";
        return 1;
    }
    if (!player.message().empty()) std::cerr << player.message() << "\n";
    return player.exitCode();
}

}  // namespace rl

namespace rl {

// Letting go sends an axis to 0, whatever value it was held at. With a virtual pad the change goes
// to that device, otherwise straight to the reported pad.
void UiScriptPlayer::SetPad(const UiPadControl& control, bool down) {
    if (virtualPad_) {
        if (control.isAxis) {
            virtualPad_->SetAxis(control.axis, down ? control.value : 0.f);
        } else {
            virtualPad_->SetButton(control.button, down);
        }
        return;
    }
    Gamepad& pad = input_.reportPad();
    if (control.isAxis) {
        pad.ReportAxis(control.axis, down ? control.value : 0.f);
    } else {
        pad.ReportButton(control.button, down);
    }
}

UiScriptPlayer::Progress UiScriptPlayer::Pad(const UiStep& step) {
    // Phase 0: plug the pad in on first use; SDL reports it to the window a frame later, and
    // what is set before the window has opened it would be lost.
    if (phase_ == 0) {
        // The phases are tested one after another, not in a switch, so with the pad already
        // connected a step goes from here to its action in one call.
        phase_ = 1;
        if (canScreenshot_ && !virtualPad_) {
            std::string error;
            virtualPad_ = VirtualPad::Plug(&error);
            if (!virtualPad_) {
                Fail(step, "no virtual pad: " + error);
                return Progress::NextFrame;
            }
        } else if (!canScreenshot_) {
            input_.reportPad().ReportConnected(true);
        }
    }
    if (phase_ == 1) {
        if (!input_.pad().connected()) {
            if (sinceStepStart() < kUiScriptTargetWait) return Progress::NextFrame;
            Fail(step, "the virtual pad never showed up as a game controller");
            return Progress::NextFrame;
        }
        phase_ = 2;
    }
    switch (step.kind) {
        // Hold and release take no frame of their own, so pad hold leftx and a following pad hold
        // a reach the same tick. A wait after a hold keeps it down before its release.
        case UiStepKind::PadHold: SetPad(step.pad, true); return Progress::NextStep;
        case UiStepKind::PadRelease: SetPad(step.pad, false); return Progress::NextStep;
        default: break;
    }
    // A press: down for one frame, then up.
    if (phase_ == 2) {
        SetPad(step.pad, true);
        phase_ = 3;
        return Progress::NextFrame;
    }
    // Phase 3, one frame after the press; the next step starts in this same frame.
    SetPad(step.pad, false);
    return Progress::NextStep;
}

}  // namespace rl

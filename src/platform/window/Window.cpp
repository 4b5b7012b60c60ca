/*
 * Opens an SDL window by trying GL context kinds in turn until one works, then turns SDL's event
 * queue into engine input once per frame. Open fills in a Window step by step and hands it out
 * only once the context is new enough; if a later step fails, the destructor frees what was made
 * so far. PumpEvents passes keys, text, mouse and wheel straight to Input, gathers fingers and the
 * left button in touches_, and leaves pads to OnControllerEvent. Held keys and the open pad are
 * remembered between pumps, so that losing the focus or the pad can be answered properly.
 * WaitForNextFrame keeps its schedule in nextFrame_ from one call to the next.
 */
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <iterator>
#include <vector>
#include <thread>

#include <SDL2/SDL.h>
#include "platform/render/GlApi.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/window/KeyMap.h"
#include "platform/window/LeakCheckSuppressions.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/SoftKeyboard.h"
#endif

namespace rl {
namespace {

// One kind of context to ask for. The name only goes into the error text; gles is a first guess
// that Open replaces with what the driver really gave.
struct ContextAttempt {
    const char* name;
    int profile;
    int major, minor;
    bool gles;
};

#ifdef __EMSCRIPTEN__
// A page gets WebGL 2, which is OpenGL ES 3.0.
constexpr ContextAttempt kAttempts[] = {
    {"WebGL 2 (OpenGL ES 3.0)", SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true},
};
#else
// Tried from the top, so desktop GL wins where both work; preferGles turns the order round.
constexpr ContextAttempt kAttempts[] = {
    {"OpenGL 3.3 core", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
    {"OpenGL ES 3.0", SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true},
};
#endif

#ifndef NDEBUG
// Passes on only real errors and high-severity messages; performance hints and other chatter from
// the driver are dropped.
void GLAPIENTRY OnGlDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                                 const void*) {
    if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH)
        Log::Error(std::string("GL: ") + (message ? message : "(no message)"));
}

// The version is major times ten plus minor. Debug output is part of desktop GL from 4.3 (43) and
// of ES from 3.2 (32); older contexts, such as the 3.3 asked for here, have it only through the
// extension.
void InstallGlDebugOutput(bool gles, int version) {
    const bool available =
        (!gles && version >= 43) || (gles && version >= 32) || GlHasExtension("GL_KHR_debug");
    if (!available) return;
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output calls back inside the GL call at fault, so a breakpoint in the callback
    // shows the caller on the stack.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(OnGlDebugMessage, nullptr);
}
#endif

// SDL counts left, middle, right as 1, 2, 3, while Input wants left, right, middle as 0, 1, 2.
// Other buttons give -1, which PumpEvents does not report.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    // Every failure leaves through here: it is logged, copied to the caller if asked for, and
    // turned into null. Once w exists, returning null also destroys it and so undoes the SDL
    // set-up.
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        Log::Error("window: " + why);
        if (error) *error = why;
        return nullptr;
    };
    // We make touches from the mouse ourselves and ignore the mouse SDL makes from touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // By default SDL asks an X11 window manager to stop compositing for its window; "0" leaves the
    // desktop's compositor alone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("no video device (") + SDL_GetError() + ")");
    // Pads are a comfort, not a need: without them the game plays on with touch and keys.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Info(std::string("window: no game controllers (") + SDL_GetError() + ")");
    // With no display SDL falls back to drawing off screen: a window nobody sees, running flat
    // out. Only a run that asks for that driver by name gets it.
    if (std::string_view(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") == "offscreen" &&
        !std::getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("no display (DISPLAY and WAYLAND_DISPLAY are unset); run it under a display or xvfb-run, "
                    "or use --headless or 'revline sim race'");
    }

    std::unique_ptr<Window> w(new Window());
    std::string tried;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // A copy, because the constant table itself cannot be reversed.
    std::vector<ContextAttempt> attempts(std::begin(kAttempts), std::end(kAttempts));
    if (options.preferGles) std::reverse(attempts.begin(), attempts.end());
    for (const ContextAttempt& a : attempts) {
        // Attributes outlive an attempt, so each one starts from SDL's defaults instead of what
        // the attempt before it set.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        // Forward compatibility is a desktop GL notion, so an ES request goes without the flag.
        int contextFlags = a.gles ? 0 : SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG;
#ifndef NDEBUG
        contextFlags |= SDL_GL_CONTEXT_DEBUG_FLAG;
#endif
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, contextFlags);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The renderer draws into its own framebuffers, so the window's needs no depth.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // The window is made anew for each attempt, because SDL reads the GL attributes when it
        // creates a window. Sizes below 1 are raised to 1.
        w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      std::max(options.width, 1), std::max(options.height, 1), flags);
        if (!w->window_) {
            tried += std::string(tried.empty() ? "" : "; ") + a.name + ": " + SDL_GetError();
            continue;
        }
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) {
            w->gles_ = a.gles;
            break;
        }
        // The window came up but the context did not. Note the reason and destroy the window, so
        // that the next attempt starts with none; if all fail, the message lists each one, parted
        // by semicolons.
        tried += std::string(tried.empty() ? "" : "; ") + a.name + ": " + SDL_GetError();
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
    }
    if (!w->context_) return fail("no OpenGL context (" + tried + ")");

    SDL_GL_MakeCurrent(w->window_, w->context_);
    PinGraphicsDriverForLeakCheck();
    w->glVersion_ = GlContextVersion();
    // A driver may give another kind or version than the one asked for, so the context itself is
    // questioned. The least version below depends on this answer: 30 for ES, 33 for desktop GL.
    w->gles_ = !GlContextIsDesktop();
    if (w->glVersion_ < (w->gles_ ? 30 : 33))
        return fail("OpenGL " + std::to_string(w->glVersion_ / 10) + "." + std::to_string(w->glVersion_ % 10) +
                    " is too old");
    // Either string may come back null; a question mark then stands in for it, since building a
    // std::string from null is undefined.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    w->glDescription_ = std::string(renderer ? renderer : "?") + ", " + (version ? version : "?");
#ifndef NDEBUG
    InstallGlDebugOutput(w->gles_, w->glVersion_);
#endif
    w->setVsync(options.vsync);
    w->targetFrameRate_ = options.targetFrameRate;
    // SDL turns text input on by default on desktops; the game asks for it when a field has focus.
    SDL_StopTextInput();
    Log::Info("window " + std::to_string(w->drawableSize().x) + "x" + std::to_string(w->drawableSize().y) + " (" +
              SDL_GetCurrentVideoDriver() + "), " + w->glDescription_);
    return w;
}

// Also runs for a Window that Open gave up on, hence the null checks. Order matters: the pad
// closes before its subsystem, the context goes before its window, and video shuts down last. SDL
// counts subsystem users, so SDL_Quit is called only when nothing else in the program still holds
// one.
Window::~Window() {
    ClosePad();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

void Window::setVsync(bool on) {
    // A refusal is worth a line in the log only when vsync was wanted.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) Log::Info("window: vsync is not available");
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

// The scale is pixels per screen unit, and y is flipped. With a 1280x720 window on 2560x1440
// pixels, (100, 50) becomes (200, 1440 - 100) = (200, 1340). A size of zero falls back to a scale
// of 1 to avoid dividing by it.
Vec2 Window::ToPixels(float x, float y) const {
    const glm::ivec2 units = size(), pixels = drawableSize();
    const float sx = units.x > 0 ? float(pixels.x) / float(units.x) : 1.f;
    const float sy = units.y > 0 ? float(pixels.y) / float(units.y) : 1.f;
    return {x * sx, float(pixels.y) - y * sy};
}

// After the focus goes, key and button releases may be delivered to another window, so they are
// reported here; otherwise a key could stay down for good. The window's own lists are cleared even
// without an Input.
void Window::ReleaseEverything(Input* input) {
    if (input)
        for (int key : heldKeys_) input->ReportKey(KeyCode(key), false);
    heldKeys_.clear();
    if (input)
        for (int b = 0; b < 3; ++b) input->ReportMouseButton(b, false);
    touches_.CancelAll();
}

void Window::PumpEvents(Input* input) {
    // Typed text lasts from one pump to the next, so a reader must fetch it in the same frame.
    typedText_.clear();
    Vec2 motion(0.f);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quitRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) quitRequested_ = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    ReleaseEverything(input);
                    if (input) input->ReportFocusLost();
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped: a held key is reported down once, until it comes up.
                if (e.key.repeat) break;
                const KeyCode key = KeyCodeFromScancode(e.key.keysym.scancode);
                if (key == KeyCode::None) break;
                const bool down = e.type == SDL_KEYDOWN;
                if (input) input->ReportKey(key, down);
                // Erasing before adding keeps at most one entry per key, even if a second press
                // arrives without a release.
                std::erase(heldKeys_, int(key));
                if (down) heldKeys_.push_back(int(key));
                break;
            }
            case SDL_TEXTINPUT:
                typedText_ += e.text.text;
                if (input) input->ReportText(e.text.text);
                break;
            case SDL_MOUSEMOTION: {
                // This motion was made up by SDL from a finger, which already arrives as a finger
                // event; taking both would count it twice.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // SDL's y grows downwards, so it is negated. Motions add up over the pump and are
                // reported once: (3, -2) and (1, -4) make (4, 6).
                motion += Vec2(float(e.motion.xrel), -float(e.motion.yrel));
                const Vec2 at = ToPixels(float(e.motion.x), float(e.motion.y));
                if (input) input->ReportMousePosition(at);
                touches_.MouseMove(at);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const int button = MouseButtonIndex(e.button.button);
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                const Vec2 at = ToPixels(float(e.button.x), float(e.button.y));
                if (input && button >= 0) {
                    // The position goes first, so that the press lands where the click happened
                    // and not where the last motion ended.
                    input->ReportMousePosition(at);
                    input->ReportMouseButton(button, down);
                }
                if (button == 0) {
                    if (down) {
                        touches_.MouseDown(at);
                    } else {
                        touches_.MouseUp(at);
                    }
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                float amount = e.wheel.preciseY;
                // With flipped ("natural") scrolling SDL reports the opposite sign; negating
                // brings it back to the usual direction.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
                if (input) input->ReportScroll(amount);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The mirror of the mouse checks above: touches that SDL makes from the mouse are
                // skipped, since TouchTracker is fed the mouse directly.
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                sawRealTouch_ = true;
                const glm::ivec2 px = drawableSize();
                // Finger positions are fractions of the window from its top left. On 1280x720
                // pixels, (0.25, 0.25) becomes (320, 540).
                const Vec2 at(e.tfinger.x * float(px.x), (1.f - e.tfinger.y) * float(px.y));
                if (e.type == SDL_FINGERDOWN) touches_.FingerDown(e.tfinger.fingerId, at);
                if (e.type == SDL_FINGERMOTION) touches_.FingerMove(e.tfinger.fingerId, at);
                if (e.type == SDL_FINGERUP) touches_.FingerUp(e.tfinger.fingerId, at);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                OnControllerEvent(e, input);
                break;
            default:
                break;
        }
    }
    if (input && motion != Vec2(0.f)) input->ReportMouseMotion(motion * kMouseAxisPerPixel);
    // The mouse's finger id changes only while its button is up, so a touch keeps one id from
    // beginning to end. One real finger event is enough to choose -1 from then on, even where SDL
    // lists no touch device.
    if (!touches_.mouseDown()) touches_.setMouseFingerId(sawRealTouch_ || SDL_GetNumTouchDevices() > 0 ? -1 : 0);
    // Taken even without an Input, because this is also what makes the tracker forget the contacts
    // that ended.
    std::vector<Touch> frame = touches_.TakeFrame();
    if (input) input->ReportTouches(std::move(frame));
}

void Window::ClosePad() {
    if (pad_) SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    padId_ = -1;
}

// Opens and closes pads even without an Input; only the reports are left out then. Of several
// pads, just the one held in pad_ is listened to.
void Window::OnControllerEvent(const SDL_Event& e, Input* input) {
    Gamepad* pad = input ? &input->reportPad() : nullptr;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // The newest pad is the one the player just picked up.
            SDL_GameController* opened = SDL_GameControllerOpen(e.cdevice.which);
            if (!opened) {
                Log::Info(std::string("window: a game controller could not be opened (") + SDL_GetError() + ")");
                break;
            }
            // The old pad is closed only after the new one has opened, so a failed opening leaves
            // the player with the pad in use.
            ClosePad();
            pad_ = opened;
            // An "added" event carries a device index, but the later events carry the joystick's
            // instance id. That id is looked up here for them to be compared with.
            padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
            if (pad) pad->ReportConnected(true);
            Log::Info("window: game controller connected");
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (e.cdevice.which != padId_) break;
            ClosePad();
            if (pad) pad->ReportConnected(false);
            Log::Info("window: game controller disconnected");
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Other pads and buttons beyond Gamepad's range are ignored. The cast relies on
            // PadButton counting in SDL's order.
            if (pad && e.cbutton.which == padId_ && e.cbutton.button < Gamepad::kButtons)
                pad->ReportButton(PadButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (pad && e.caxis.which == padId_ && e.caxis.axis < Gamepad::kAxes)
                pad->ReportAxis(PadAxis(e.caxis.axis), std::max(float(e.caxis.value) / 32767.f, -1.f));
            break;
        default:
            break;
    }
}

// Drives both motors at the same level, for example 0.5 as 32767 of 65535. SDL returns 0 on
// success, which becomes true here; a negative duration counts as 0.
bool Window::Rumble(float strength, int milliseconds) {
    if (!pad_) return false;
    const auto level = Uint16(std::clamp(strength, 0.f, 1.f) * 65535.f);
    return SDL_GameControllerRumble(pad_, level, level, Uint32(std::max(milliseconds, 0))) == 0;
}

void Window::WaitForNextFrame() {
#ifdef __EMSCRIPTEN__
    // The browser calls the next frame when it is due.
#else
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    if (targetFrameRate_ <= 0) {
        // Keeps the schedule at the present while there is no pacing, so that a rate set later
        // does not start from an old time.
        nextFrame_ = now;
        return;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate_));
    // Fallen more than a frame behind (a slow frame, a breakpoint): start the schedule afresh.
    if (nextFrame_ == Clock::time_point{} || now - nextFrame_ > period) nextFrame_ = now;
    // The next due time is counted from the last due time, not from now, so small oversleeps do
    // not add up. At 60 frames per second, a frame due at 100 ms that calls at 110 ms sleeps until
    // about 116.7 ms.
    nextFrame_ += period;
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
#endif
}

void Window::StartTextInput() {
    SDL_StartTextInput();
#ifdef __EMSCRIPTEN__
    ShowSoftKeyboard(true);
#endif
    textInput_ = true;
}

void Window::StopTextInput() {
    SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
    ShowSoftKeyboard(false);
#endif
    textInput_ = false;
    // Text left over from this pump is dropped, so it cannot end up in the next field that gets
    // the focus.
    typedText_.clear();
}

}  // namespace rl

#pragma once
// The game's window: an SDL2 window with an OpenGL context (3.3 core, or OpenGL ES 3.0 where
// that is what the system offers), the event pump that feeds the engine's Input, text input,
// and pacing to a target frame rate.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/window/TouchTracker.h"

struct SDL_Window;
struct _SDL_GameController;
union SDL_Event;

namespace rl {

class Input;

struct WindowOptions {
    std::string title = "RevLine";
    int width = 1280;  // in screen units; a high-DPI screen gives more pixels
    int height = 720;
    bool resizable = true;
    bool hidden = false;  // tests and screenshots need no visible window
    bool vsync = false;
    int targetFrameRate = 60;  // 0 or less: no waiting
    bool preferGles = false;   // try OpenGL ES 3.0 (what phones have) before desktop GL
};

class Window {
public:
    // Null (with the reason in `error` and the log) when there is no display or no usable GL.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event once per frame: keys, mouse, fingers and text go to
    // `input` (when given), a close request sets quitRequested().
    void PumpEvents(Input* input);
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

    // The GL context is current from Open on; the renderer draws, this shows the picture.
    void SwapBuffers();
    void MakeCurrent();
    glm::ivec2 drawableSize() const;  // pixels
    glm::ivec2 size() const;          // screen units
    bool isGles() const { return gles_; }
    int glVersion() const { return glVersion_; }  // 33 for 3.3
    const std::string& glDescription() const { return glDescription_; }
    void setVsync(bool on);

    // Sleeps until the next frame is due at the target rate.
    void setTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
    int targetFrameRate() const { return targetFrameRate_; }
    void WaitForNextFrame();

    // Text typed while text input is on (soft keyboard, IME), UTF-8, gathered by the last
    // PumpEvents. Backspace and Return arrive as keys.
    void StartTextInput();
    void StopTextInput();
    bool isTextInputActive() const { return textInput_; }
    const std::string& typedText() const { return typedText_; }

    SDL_Window* handle() const { return window_; }

    // Rumbles the game controller in use (strength 0..1); false when there is none or it
    // cannot rumble.
    bool Rumble(float strength, int milliseconds);

private:
    Window() = default;
    Vec2 ToPixels(float x, float y) const;  // screen units from the top left -> pixels from the bottom left
    void ReleaseEverything(Input* input);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    int glVersion_ = 0;
    std::string glDescription_;
    bool quitRequested_ = false;
    bool textInput_ = false;
    std::string typedText_;
    int targetFrameRate_ = 60;
    std::chrono::steady_clock::time_point nextFrame_{};
    TouchTracker touches_;
    bool sawRealTouch_ = false;
    std::vector<int> heldKeys_;  // KeyCodes held, released when focus goes
    // The last game controller plugged in, and SDL's id of its joystick.
    _SDL_GameController* pad_ = nullptr;
    int padId_ = -1;
    void OnControllerEvent(const ::SDL_Event& e, Input* input);
    void ClosePad();
};

}  // namespace rl

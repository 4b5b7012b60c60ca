#pragma once
// Keys, mouse and touches as the game reads them during a frame.
//
// The window layer (or a test) reports raw changes at any time; they take effect at the
// start of the next frame, so within one frame every reader sees the same state, and
// "released this frame" is true for exactly one frame.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Types.h"
#include "platform/input/Gamepad.h"

namespace rl {

enum class KeyCode {
    None,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, LeftShift, RightShift, LeftControl, RightControl, Escape, Return, Backspace, Tab,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPlus, KeypadMinus, KeypadEnter, KeypadPeriod, Clear,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Count
};

// "Mouse X" / "Mouse Y" move by this much per pixel, as desktop engines scale their mouse axes.
inline constexpr float kMouseAxisPerPixel = 0.1f;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.f};       // pixels, origin at the bottom left
    Vec2 deltaPosition{0.f};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input : public SceneSystem {
public:
    explicit Input(Scene&) {}

    // Reading, during a frame.
    bool GetKey(KeyCode key) const { return held_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return held_[Index(key)] && !previous_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return !held_[Index(key)] && previous_[Index(key)]; }
    // How many times the key went down since the last frame: quick taps (a fast typist's
    // Backspace, a slow frame) each count, where GetKeyDown sees one.
    int GetKeyPresses(KeyCode key) const { return presses_[Index(key)]; }
    // Mouse movement this frame ("Mouse X" / "Mouse Y"), in the engine's axis units.
    float mouseX() const { return mouseDelta_.x; }
    float mouseY() const { return mouseDelta_.y; }
    // Scroll-wheel movement this frame.
    float mouseScroll() const { return scroll_; }
    Vec2 mousePosition() const { return mousePosition_; }
    bool mouseButton(int button) const { return button >= 0 && button < 3 && mouseButtons_[size_t(button)]; }
    int touchCount() const { return int(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(size_t(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    // Text typed during the last frame (UTF-8), for text fields.
    const std::string& inputString() const { return text_; }
    // The game controller (one: the last one plugged in).
    const Gamepad& pad() const { return pad_; }
    // The window lost the keyboard focus since the last frame (another window came up, the
    // phone's home button): true for one frame.
    bool focusLost() const { return focusLost_; }

    // Reporting, from the window layer or a test; seen from the next frame on.
    void ReportKey(KeyCode key, bool down) {
        if (down && !pendingHeld_[Index(key)]) ++pendingPresses_[Index(key)];
        pendingHeld_[Index(key)] = down;
        if (down) pressedSince_[Index(key)] = true;  // a tap inside one frame still counts
    }
    void ReportMouseMotion(Vec2 delta) { pendingMouseDelta_ += delta; }
    void ReportMousePosition(Vec2 position) { pendingMousePosition_ = position; }
    void ReportMouseButton(int button, bool down);
    void ReportScroll(float amount) { pendingScroll_ += amount; }
    void ReportTouches(std::vector<Touch> touches) { pendingTouches_ = std::move(touches); }
    void ReportText(std::string_view utf8) { pendingText_ += utf8; }
    Gamepad& reportPad() { return pad_; }
    void ReportFocusLost() { pendingFocusLost_ = true; }

    void BeginFrame() override;

private:
    static size_t Index(KeyCode key) { return size_t(key); }
    static constexpr size_t kKeys = size_t(KeyCode::Count);

    std::array<bool, kKeys> held_{};
    std::array<bool, kKeys> previous_{};
    std::array<bool, kKeys> pendingHeld_{};
    std::array<bool, kKeys> pressedSince_{};
    std::array<int, kKeys> presses_{}, pendingPresses_{};
    Vec2 mouseDelta_{0.f}, pendingMouseDelta_{0.f};
    Vec2 mousePosition_{0.f}, pendingMousePosition_{0.f};
    std::array<bool, 3> mouseButtons_{}, pendingMouseButtons_{};
    float scroll_ = 0.f, pendingScroll_ = 0.f;
    std::vector<Touch> touches_, pendingTouches_;
    std::string text_, pendingText_;
    Gamepad pad_;
    bool focusLost_ = false, pendingFocusLost_ = false;
};

}  // namespace rl

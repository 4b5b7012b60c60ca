#pragma once
// A game controller as the game reads it during a frame: buttons and axes in the layout of
// SDL's game-controller API (an Xbox-style pad), whatever the pad really is.
//
// The window layer reports changes at any time (from SDL's controller events, or a test or
// the scripted player directly); they take effect at the start of the next frame, like keys.
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace rl {

// In SDL_GameControllerButton's order, so the window can pass SDL's numbers through.
enum class PadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};

// In SDL_GameControllerAxis's order. Sticks -1..1 (down and right positive), triggers 0..1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

// SDL's own names ("a", "dpup", "lefttrigger", ...); false for a name it does not know.
bool PadButtonFromName(std::string_view name, PadButton& button);
bool PadAxisFromName(std::string_view name, PadAxis& axis);
const char* PadButtonName(PadButton button);
const char* PadAxisName(PadAxis axis);

class Gamepad {
public:
    static constexpr size_t kButtons = size_t(PadButton::Count);
    static constexpr size_t kAxes = size_t(PadAxis::Count);
    // Below this a stick or trigger counts as at rest (worn sticks never sit at 0).
    static constexpr float kDeadZone = 0.15f;

    // Reading, during a frame.
    bool connected() const { return connected_; }
    bool GetButton(PadButton b) const { return held_[size_t(b)]; }
    bool GetButtonDown(PadButton b) const { return held_[size_t(b)] && !previous_[size_t(b)]; }
    bool GetButtonUp(PadButton b) const { return !held_[size_t(b)] && previous_[size_t(b)]; }
    // The axis with the dead zone taken out (0 inside it).
    float GetAxis(PadAxis a) const;
    float GetRawAxis(PadAxis a) const { return axes_[size_t(a)]; }
    // A trigger (or stick) pushed past `travel` this frame, having been short of it: a trigger
    // used as a button.
    bool GetAxisPushed(PadAxis a, float travel) const {
        return std::fabs(axes_[size_t(a)]) >= travel && std::fabs(previousAxes_[size_t(a)]) < travel;
    }
    // Something on the pad moved or was pressed this frame: the player is using it.
    bool activeThisFrame() const { return active_; }

    // Reporting; seen from the next frame on.
    void ReportConnected(bool connected);
    void ReportButton(PadButton b, bool down);
    void ReportAxis(PadAxis a, float value);

    void BeginFrame();

private:
    std::array<bool, kButtons> held_{}, previous_{}, pendingHeld_{}, pressedSince_{};
    std::array<float, kAxes> axes_{}, previousAxes_{}, pendingAxes_{};
    bool connected_ = false, pendingConnected_ = false;
    bool active_ = false, pendingActive_ = false;
};

}  // namespace rl

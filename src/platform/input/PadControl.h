#pragma once
// One control of a pad that a game action can be bound to: a button, or a trigger used as one.
// Named as SDL names them ("a", "leftshoulder", "righttrigger"), which is how settings keep it.
#include <string>
#include <string_view>

#include "platform/input/Gamepad.h"

namespace rl {

struct PadControl {
    // A trigger pulled this far is a press of it (for an action that acts once, a shift).
    static constexpr float kPressTravel = 0.5f;

    bool isTrigger = false;
    PadButton button = PadButton::A;
    PadAxis trigger = PadAxis::TriggerRight;

    static PadControl Button(PadButton b) { return PadControl{false, b, PadAxis::TriggerRight}; }
    static PadControl Trigger(PadAxis t) { return PadControl{true, PadButton::A, t}; }

    // Held now: a trigger anywhere past its dead zone (its travel is the throttle's travel).
    bool Held(const Gamepad& pad) const;
    // Pressed this frame.
    bool Pressed(const Gamepad& pad) const;
    bool operator==(const PadControl& o) const {
        return isTrigger == o.isTrigger && (isTrigger ? trigger == o.trigger : button == o.button);
    }
};

// SDL's name of the control, and back: false for a name that is not a bindable control (the
// sticks' axes, Start, Back and Guide, which keep their own jobs: pause, cancel, the system).
bool PadControlFromName(std::string_view name, PadControl& control);
std::string PadControlName(const PadControl& control);
// What the player reads on a pad: "A", "RB", "LT", "D-PAD UP".
std::string PadControlLabel(const PadControl& control);
// The bindable control pressed this frame, if any.
bool AnyPadControlPressed(const Gamepad& pad, PadControl& control);

}  // namespace rl

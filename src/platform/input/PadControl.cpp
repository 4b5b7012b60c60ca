/*
 * Polls a pad button or trigger as one bindable control, converts it to and from its saved name,
 * and gives the label a player reads. Reading a name and listening for a press both go through
 * Bindable, so neither yields Start, Back or Guide. isTrigger decides which of the two stored
 * members counts.
 */
#include "platform/input/PadControl.h"

#include <array>

namespace rl {
namespace {

bool Bindable(PadButton b) { return b != PadButton::Start && b != PadButton::Back && b != PadButton::Guide; }

struct Label {
    PadButton button;
    const char* text;
};
constexpr std::array<Label, 12> kButtonLabels{{
    {PadButton::A, "A"}, {PadButton::B, "B"}, {PadButton::X, "X"}, {PadButton::Y, "Y"},
    {PadButton::LeftStick, "L3"}, {PadButton::RightStick, "R3"},
    {PadButton::LeftShoulder, "LB"}, {PadButton::RightShoulder, "RB"},
    {PadButton::DpadUp, "D-PAD UP"}, {PadButton::DpadDown, "D-PAD DOWN"},
    {PadButton::DpadLeft, "D-PAD LEFT"}, {PadButton::DpadRight, "D-PAD RIGHT"},
}};

}  // namespace

bool PadControl::Held(const Gamepad& pad) const {
    return isTrigger ? pad.GetAxis(trigger) > 0.f : pad.GetButton(button);
}

// Needs more travel than Held: a trigger at 0.3 is held but has not reached the 0.5 that makes a
// press.
bool PadControl::Pressed(const Gamepad& pad) const {
    return isTrigger ? pad.GetAxisPushed(trigger, kPressTravel) : pad.GetButtonDown(button);
}

bool PadControlFromName(std::string_view name, PadControl& control) {
    PadAxis axis;
    if (PadAxisFromName(name, axis)) {
        // A stick axis ends the search here, without being tried as a button name; control is left
        // as it was.
        if (axis != PadAxis::TriggerLeft && axis != PadAxis::TriggerRight) return false;
        control = PadControl::Trigger(axis);
        return true;
    }
    PadButton button;
    if (!PadButtonFromName(name, button) || !Bindable(button)) return false;
    control = PadControl::Button(button);
    return true;
}

std::string PadControlName(const PadControl& control) {
    return control.isTrigger ? PadAxisName(control.trigger) : PadButtonName(control.button);
}

std::string PadControlLabel(const PadControl& control) {
    if (control.isTrigger) return control.trigger == PadAxis::TriggerLeft ? "LT" : "RT";
    for (const Label& l : kButtonLabels)
        if (l.button == control.button) return l.text;
    // A button without a row in the table shows its saved name instead.
    return PadButtonName(control.button);
}

bool AnyPadControlPressed(const Gamepad& pad, PadControl& control) {
    // Buttons come before triggers, so when several go down in one frame the lowest-numbered
    // bindable button wins.
    for (size_t i = 0; i < Gamepad::kButtons; ++i) {
        const PadButton b = PadButton(i);
        if (Bindable(b) && pad.GetButtonDown(b)) {
            control = PadControl::Button(b);
            return true;
        }
    }
    for (PadAxis t : {PadAxis::TriggerLeft, PadAxis::TriggerRight})
        if (pad.GetAxisPushed(t, PadControl::kPressTravel)) {
            control = PadControl::Trigger(t);
            return true;
        }
    return false;
}

}  // namespace rl

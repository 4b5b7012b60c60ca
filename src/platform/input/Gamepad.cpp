/*
 * Collects controller reports in pending fields and turns them into one steady state per frame.
 * The Report methods may run at any moment between frames and touch only what is pending;
 * BeginFrame moves that into the fields the readers see and keeps the former state, from which the
 * down, up and pushed tests find their edges. The tables translate button and axis names to and
 * from enum values.
 */
#include "platform/input/Gamepad.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rl {
namespace {

// The position is the PadButton value, since the lookups cast the index; keep both in the same
// order.
constexpr std::array<const char*, Gamepad::kButtons> kButtonNames = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright"};
constexpr std::array<const char*, Gamepad::kAxes> kAxisNames = {"leftx", "lefty", "rightx", "righty", "lefttrigger",
                                                                "righttrigger"};

bool IsTrigger(PadAxis a) { return a == PadAxis::TriggerLeft || a == PadAxis::TriggerRight; }

}  // namespace

bool PadButtonFromName(std::string_view name, PadButton& button) {
    for (size_t i = 0; i < kButtonNames.size(); ++i)
        if (name == kButtonNames[i]) {
            button = PadButton(i);
            return true;
        }
    return false;
}

bool PadAxisFromName(std::string_view name, PadAxis& axis) {
    for (size_t i = 0; i < kAxisNames.size(); ++i)
        if (name == kAxisNames[i]) {
            axis = PadAxis(i);
            return true;
        }
    return false;
}

const char* PadButtonName(PadButton button) {
    return size_t(button) < kButtonNames.size() ? kButtonNames[size_t(button)] : "?";
}

const char* PadAxisName(PadAxis axis) { return size_t(axis) < kAxisNames.size() ? kAxisNames[size_t(axis)] : "?"; }

float Gamepad::GetAxis(PadAxis a) const {
    const float v = axes_[size_t(a)];
    if (std::fabs(v) < kDeadZone) return 0.f;
    // Rescaled so the stick still reaches its ends and moves smoothly out of the dead zone.
    const float sign = v < 0.f ? -1.f : 1.f;
    // With the dead zone at 0.15, a raw -0.575 gives -(0.575 - 0.15) / 0.85 = -0.5, and a full 1
    // stays 1.
    return sign * (std::fabs(v) - kDeadZone) / (1.f - kDeadZone);
}

void Gamepad::ReportConnected(bool connected) {
    pendingConnected_ = connected;
    if (!connected) {
        // Lets go of what was held, so no button or stick stays down on a pad that is gone.
        pendingHeld_ = {};
        pendingAxes_ = {};
    }
}

void Gamepad::ReportButton(PadButton b, bool down) {
    if (size_t(b) >= kButtons) return;
    pendingConnected_ = true;
    pendingHeld_[size_t(b)] = down;
    if (down) {
        pressedSince_[size_t(b)] = true;  // a press and release inside one frame still counts
        pendingActive_ = true;
    }
}

void Gamepad::ReportAxis(PadAxis a, float value) {
    if (size_t(a) >= kAxes || !std::isfinite(value)) return;
    pendingConnected_ = true;
    const float v = IsTrigger(a) ? std::clamp(value, 0.f, 1.f) : std::clamp(value, -1.f, 1.f);
    if (std::fabs(v) >= kDeadZone) pendingActive_ = true;
    pendingAxes_[size_t(a)] = v;
}

void Gamepad::BeginFrame() {
    // Must be saved before held_ is overwritten. A button pressed and released between two frames
    // reads as held in this frame and as released in the next.
    previous_ = held_;
    for (size_t i = 0; i < kButtons; ++i) held_[i] = pendingHeld_[i] || pressedSince_[i];
    pressedSince_ = {};
    previousAxes_ = axes_;
    axes_ = pendingAxes_;
    connected_ = pendingConnected_;
    active_ = std::exchange(pendingActive_, false);
    // A held button or a pushed stick keeps the pad "in use" frame after frame.
    for (size_t i = 0; i < kButtons; ++i) active_ = active_ || held_[i];
}

}  // namespace rl

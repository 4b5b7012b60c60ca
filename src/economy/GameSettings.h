#pragma once
// The player's comfort settings: sound volumes, vibration, the race keys and the launch
// hints. Kept in a small JSON file of our own beside the saves ("settings.json"), apart from
// the save files so that a damaged one costs nothing but these choices.
#include <string>

#include "platform/input/Input.h"
#include "platform/input/PadControl.h"

namespace rl {

struct GameSettings {
    float musicVolume = 0.8f;    // 0..1
    float effectsVolume = 1.f;   // 0..1: engines, crowd, crashes, interface sounds
    bool vibration = true;       // pad rumble, a phone's vibration
    bool launchHints = true;     // the first races' hints, until the player has won one
    bool hasWonARace = false;    // ends the hints for good
    // The desktop race keys, by name.
    std::string throttleKey = "UpArrow";
    std::string clutchKey = "Space";
    std::string brakeKey = "DownArrow";
    std::string gearUpKey = "LeftShift";
    std::string gearDownKey = "LeftControl";
    // The pad's controls for the same five, by SDL's names (a file from before these were kept
    // reads the defaults).
    std::string padThrottle = "righttrigger";
    std::string padClutch = "lefttrigger";
    std::string padBrake = "b";
    std::string padGearUp = "a";
    std::string padGearDown = "x";

    template <class V>
    void Fields(V& v) {
        v("musicVolume", musicVolume);
        v("effectsVolume", effectsVolume);
        v("vibration", vibration);
        v("launchHints", launchHints);
        v("hasWonARace", hasWonARace);
        v("throttleKey", throttleKey);
        v("clutchKey", clutchKey);
        v("brakeKey", brakeKey);
        v("gearUpKey", gearUpKey);
        v("gearDownKey", gearDownKey);
        v("padThrottle", padThrottle);
        v("padClutch", padClutch);
        v("padBrake", padBrake);
        v("padGearUp", padGearUp);
        v("padGearDown", padGearDown);
    }

    bool operator==(const GameSettings&) const = default;
};

// The five race keys as the input reads them.
struct RaceKeys {
    KeyCode throttle = KeyCode::UpArrow;
    KeyCode clutch = KeyCode::Space;
    KeyCode brake = KeyCode::DownArrow;
    KeyCode gearUp = KeyCode::LeftShift;
    KeyCode gearDown = KeyCode::LeftControl;
};

// The five race actions on the pad. The left shoulder pulls the clutch too, and the right one
// shifts up, while neither is bound to an action of its own.
struct RacePad {
    PadControl throttle = PadControl::Trigger(PadAxis::TriggerRight);
    PadControl clutch = PadControl::Trigger(PadAxis::TriggerLeft);
    PadControl brake = PadControl::Button(PadButton::B);
    PadControl gearUp = PadControl::Button(PadButton::A);
    PadControl gearDown = PadControl::Button(PadButton::X);

    bool Binds(const PadControl& control) const;
    bool ClutchHeld(const Gamepad& pad) const;
    bool GearUpPressed(const Gamepad& pad) const;
};

// The race keys of a settings record; false when a name is unknown or two actions share a key.
bool ReadRaceKeys(const GameSettings& settings, RaceKeys& keys);
// The same for the pad's controls.
bool ReadRacePad(const GameSettings& settings, RacePad& pad);
// Whether every value is one the game can use (volumes 0..1, distinct known keys and pad controls).
bool IsUsable(const GameSettings& settings);

// The settings file's text, and back; false when the text is not a usable settings record.
std::string SettingsToText(const GameSettings& settings);
bool SettingsFromText(const std::string& text, GameSettings& settings);

}  // namespace rl

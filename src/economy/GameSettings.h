#pragma once
// The player's comfort settings: sound volumes, vibration, the race keys and the launch
// hints. Kept in a small JSON file of our own beside the saves ("settings.json"), apart from
// the save files so that a damaged one costs nothing but these choices.
#include <string>

#include "platform/input/Input.h"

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

// The race keys of a settings record; false when a name is unknown or two actions share a key.
bool ReadRaceKeys(const GameSettings& settings, RaceKeys& keys);
// Whether every value is one the game can use (volumes 0..1, distinct known keys).
bool IsUsable(const GameSettings& settings);

// The settings file's text, and back; false when the text is not a usable settings record.
std::string SettingsToText(const GameSettings& settings);
bool SettingsFromText(const std::string& text, GameSettings& settings);

}  // namespace rl

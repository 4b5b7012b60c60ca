/*
 * Turns a settings record into key and pad bindings, judges whether it can be used, and converts
 * it to and from JSON text. The readers fill a local value and hand it over only once everything
 * has checked out, so a failed call leaves the caller's output as it was. IsUsable runs both
 * binding readers, and SettingsFromText accepts only a record that passes it.
 */
#include "economy/GameSettings.h"

#include <array>
#include <cmath>

#include "platform/input/KeyNames.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

bool IsVolume(float v) { return std::isfinite(v) && v >= 0.f && v <= 1.f; }

}  // namespace

bool ReadRaceKeys(const GameSettings& settings, RaceKeys& keys) {
    RaceKeys read;
    // Each name is paired with the field of the local record it fills, so the duplicate check
    // below can walk the same table.
    const std::array<std::pair<const std::string*, KeyCode*>, 5> names{{
        {&settings.throttleKey, &read.throttle},
        {&settings.clutchKey, &read.clutch},
        {&settings.brakeKey, &read.brake},
        {&settings.gearUpKey, &read.gearUp},
        {&settings.gearDownKey, &read.gearDown},
    }};
    for (const auto& [name, key] : names) {
        *key = KeyCodeFromName(*name);
        if (*key == KeyCode::None) return false;
    }
    // One key, one action: a shared key would shift and brake at once.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (*names[i].second == *names[j].second) return false;
    keys = read;
    return true;
}

bool RacePad::Binds(const PadControl& control) const {
    return throttle == control || clutch == control || brake == control || gearUp == control || gearDown == control;
}

bool RacePad::ClutchHeld(const Gamepad& pad) const {
    const PadControl spare = PadControl::Button(PadButton::LeftShoulder);
    // The shoulder counts only while no action owns it: with gearDown on the left shoulder,
    // holding it must not pull the clutch as well.
    return clutch.Held(pad) || (!Binds(spare) && spare.Held(pad));
}

bool RacePad::GearUpPressed(const Gamepad& pad) const {
    const PadControl spare = PadControl::Button(PadButton::RightShoulder);
    return gearUp.Pressed(pad) || (!Binds(spare) && spare.Pressed(pad));
}

bool ReadRacePad(const GameSettings& settings, RacePad& pad) {
    RacePad read;
    const std::array<std::pair<const std::string*, PadControl*>, 5> names{{
        {&settings.padThrottle, &read.throttle},
        {&settings.padClutch, &read.clutch},
        {&settings.padBrake, &read.brake},
        {&settings.padGearUp, &read.gearUp},
        {&settings.padGearDown, &read.gearDown},
    }};
    for (const auto& [name, control] : names)
        if (!PadControlFromName(*name, *control)) return false;
    // Each pair is compared once, after all five are read; padBrake and padGearUp both set to "a"
    // give false.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (*names[i].second == *names[j].second) return false;
    pad = read;
    return true;
}

bool IsUsable(const GameSettings& settings) {
    RaceKeys keys;
    RacePad pad;
    return IsVolume(settings.musicVolume) && IsVolume(settings.effectsVolume) && ReadRaceKeys(settings, keys) &&
           ReadRacePad(settings, pad);
}

std::string SettingsToText(const GameSettings& settings) {
    return WriteJsonValue(settings, JsonWriteContext{}).dump(2) + "\n";
}

bool SettingsFromText(const std::string& text, GameSettings& settings) {
    std::optional<Json> j = ParseJson(text, "settings.json");
    if (!j || !j->is_object()) return false;
    // Starting from the defaults gives a field absent from an older file its default value.
    GameSettings read;
    JsonReadContext ctx("settings.json");
    ReadJsonValue(*j, read, ctx, "");
    // One bad field refuses the whole record, so settings is never half replaced.
    if (ctx.errors() > 0 || !IsUsable(read)) return false;
    settings = read;
    return true;
}

}  // namespace rl

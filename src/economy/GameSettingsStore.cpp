/*
 * Keeps the settings in force and carries them from the file to the mixers, the haptics and the
 * race bindings. Construction notes the mixers' own levels, then loads, then applies, because
 * Apply adds the volumes on top of those levels. Change checks, applies and writes a new record,
 * while SetEffectsMuted only reapplies.
 */
#include "economy/GameSettingsStore.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "economy/SaveFiles.h"
#include "platform/audio/Audio.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/TextFile.h"
#include "platform/input/Haptics.h"

namespace rl {
namespace {

// A settings file is a few hundred bytes; anything near this is not one.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// A volume slider's 0..1 as decibels on top of the mix's own level; 0 is silence.
float VolumeDecibels(float volume) {
    // The negated test also catches NaN and keeps 0 out of log10. Above the threshold the formula
    // takes over: 0.5 gives about -6 dB, 1 gives 0 dB.
    if (!(volume > 0.001f)) return -80.f;
    return std::max(20.f * std::log10(volume), -80.f);
}

void SetLevel(const std::shared_ptr<AudioMixer>& mixer, const char* parameter, float shipped, float volume) {
    // Adding decibels multiplies loudness, so a shipped level of -10 dB at volume 0.5 ends near
    // -16 dB.
    if (mixer) mixer->SetFloat(parameter, shipped + VolumeDecibels(volume));
}

}  // namespace

GameSettingsStore::GameSettingsStore(Scene& scene)
    : scene_(scene),
      master_(Resources::Load<AudioMixer>("Audio/Master Mixer")),
      effects_(Resources::Load<AudioMixer>("Audio/FX Mixer")) {
    // The sliders scale the mix's own levels rather than replace them.
    if (master_) master_->GetFloat("musicVolume", shippedMusic_);
    // These reads must come before Apply, which overwrites the same parameters; read later, they
    // would return levels already scaled.
    if (master_) master_->GetFloat("uiVolume", shippedInterface_);
    if (effects_) effects_->GetFloat("masterVolume", shippedEffects_);
    Load();
    Apply();
}

std::filesystem::path GameSettingsStore::File() { return DataFolder() / kFileName; }

void GameSettingsStore::Load() {
    const std::filesystem::path file = File();
    std::error_code ec;
    // A missing file is not damage: the defaults stay, nothing is written and no notice is raised.
    if (!std::filesystem::exists(file, ec)) {
        ReadBindings();
        return;
    }
    std::string text, error;
    GameSettings read;
    if (ReadTextFile(file, kMaxSettingsBytes, text, error) && SettingsFromText(text, read)) {
        settings_ = read;
    } else {
        Log::Error("settings: " + file.string() + " cannot be used" + (error.empty() ? "" : " (" + error + ")") +
                   "; the defaults replace it");
        damaged_ = true;
        // settings_ still holds the defaults here, so this write replaces the unusable file with
        // them.
        Write();
    }
    ReadBindings();
}

void GameSettingsStore::ReadBindings() {
    // A reader that fails leaves its output alone, so keys_ and pad_ would keep their previous
    // bindings.
    ReadRaceKeys(settings_, keys_);
    ReadRacePad(settings_, pad_);
}

bool GameSettingsStore::Write() {
    const std::string text = SettingsToText(settings_);
    std::string error;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (ReplaceFile(File(), std::span<const std::uint8_t>(bytes, text.size()), error)) return true;
    Log::Error("settings: " + File().string() + " could not be written (" + error + ")");
    return false;
}

bool GameSettingsStore::Change(const GameSettings& settings) {
    if (!IsUsable(settings)) return false;
    settings_ = settings;
    ReadBindings();
    Apply();
    // The new settings are already in force at this point, so a failed write returns false without
    // undoing them.
    return Write();
}

std::optional<std::string> GameSettingsStore::TakeDamagedNotice() {
    if (!damaged_) return std::nullopt;
    damaged_ = false;
    return std::string(kDamagedText);
}

void GameSettingsStore::Apply() {
    SetLevel(master_, "musicVolume", shippedMusic_, settings_.musicVolume);
    SetLevel(master_, "uiVolume", shippedInterface_, settings_.effectsVolume);
    // Muting leaves settings_ untouched, so unmuting brings back the player's volume, and a Change
    // made while muted stays silent here.
    SetLevel(effects_, "masterVolume", shippedEffects_, muted_ ? 0.f : settings_.effectsVolume);
    scene_.System<Haptics>().setEnabled(settings_.vibration);
}

void GameSettingsStore::SetEffectsMuted(bool muted) {
    muted_ = muted;
    Apply();
}

}  // namespace rl

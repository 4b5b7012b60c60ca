#pragma once
// The settings file in the data folder, read once when the scene first asks and written at
// every change. A file that cannot be used (torn, edited by hand into nonsense) is replaced by
// the defaults, and the player is told once.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "economy/GameSettings.h"
#include "platform/core/Scene.h"

namespace rl {

class AudioMixer;

class GameSettingsStore : public SceneSystem {
public:
    static constexpr const char* kFileName = "settings.json";
    // What the player reads when a damaged file was replaced.
    static constexpr const char* kDamagedTitle = "SETTINGS";
    static constexpr const char* kDamagedText = "Your settings could not be read. \n They are back to the defaults.";

    explicit GameSettingsStore(Scene& scene);

    const GameSettings& settings() const { return settings_; }
    const RaceKeys& keys() const { return keys_; }
    const RacePad& pad() const { return pad_; }
    // Puts new settings in force and writes them; a record that is not usable is refused.
    bool Change(const GameSettings& settings);
    // The notice about a damaged file, the first time it is asked for; none after that.
    std::optional<std::string> TakeDamagedNotice();
    // Volumes into the mixers, vibration into the haptics.
    void Apply();
    // The race's sound stops while it is paused (the interface still clicks).
    void SetEffectsMuted(bool muted);

    static std::filesystem::path File();

private:
    void Load();
    void ReadBindings();
    bool Write();

    Scene& scene_;
    std::shared_ptr<AudioMixer> master_, effects_;
    float shippedMusic_ = 0.f, shippedInterface_ = 0.f, shippedEffects_ = 0.f;
    bool muted_ = false;
    GameSettings settings_;
    RaceKeys keys_;
    RacePad pad_;
    bool damaged_ = false;
};

}  // namespace rl

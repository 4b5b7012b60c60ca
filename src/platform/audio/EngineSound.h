#pragma once
// A bike's engine sound: plays continuously from the moment it is enabled and follows, at
// any moment, its RPM, gas-pedal flag, master volume, pitch multiplier, opponent flag and
// listener. The sound itself is synthesised (see EngineSynth.h); the fields below the
// inputs tune it per bike (cylinders, strokes, idle and redline) and place it in the mix.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"

namespace rl {

class EngineSound : public Component {
    RL_COMPONENT(EngineSound)
public:
    EngineSound();

    // Inputs.
    float rpm = 0.f;              // 0..rpmScale: 0 is idle, rpmScale the redline
    bool isGasPedal = false;      // throttle open
    float masterVolume = 1.f;
    float pitch = 1.f;            // multiplier on every frequency of the engine
    bool isOpponent = false;      // someone else's bike: quieter and duller
    AudioListener* listener = nullptr;  // none (or gone): the scene's current listener

    // Tuning.
    float volume = 0.8f;
    float rpmScale = 10000.f;
    float idleRPM = 1000.f;       // crank speed heard at rpm 0
    float redlineRPM = 10000.f;   // crank speed heard at rpm = rpmScale
    int cylinders = 4;
    int strokes = 4;
    float opponentVolume = 0.45f;
    float opponentCutoff = 1800.f;  // Hz
    float spatialBlend = 1.f;
    float minDistance = 6.f;
    float maxDistance = 400.f;
    std::shared_ptr<AudioMixer> mixer;  // none: through the master mixer
    std::string mixerParameter;

    void OnEnable() override;
    void OnDisable() override;

    // What the mixer is told this frame.
    audio::EngineParams MixParams(const AudioSystem& system) const;
    // The listener in use: the given one while it lives, else the scene's current one.
    const AudioListener* effectiveListener() const;

    template <class V>
    void Fields(V& v) {
        v("rpm", rpm);
        v("isGasPedal", isGasPedal);
        v("masterVolume", masterVolume);
        v("pitch", pitch);
        v("isOpponent", isOpponent);
        v("listener", listener);
        v("volume", volume);
        v("rpmScale", rpmScale);
        v("idleRPM", idleRPM);
        v("redlineRPM", redlineRPM);
        v("cylinders", cylinders);
        v("strokes", strokes);
        v("opponentVolume", opponentVolume);
        v("opponentCutoff", opponentCutoff);
        v("spatialBlend", spatialBlend);
        v("minDistance", minDistance);
        v("maxDistance", maxDistance);
        v("mixer", mixer);
        v("mixerParameter", mixerParameter);
    }

private:
    std::uint64_t voiceId_;
};

}  // namespace rl

/*
 * Registers an engine voice with the scene's audio system while the component is enabled, and
 * turns its public fields into one parameter set on request. MixParams replaces non-finite inputs
 * and limits ranges before they reach the synth, then folds volume, routing and distance into a
 * single gain. The voice id is taken once at construction, so it stays the same across disabling
 * and enabling.
 */
#include "platform/audio/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"

namespace rl {

EngineSound::EngineSound() : voiceId_(NewVoiceId()) {}

void EngineSound::OnEnable() { scene().System<AudioSystem>().Add(this); }

void EngineSound::OnDisable() {
    if (auto* system = scene().FindSystem<AudioSystem>()) system->Remove(this);
}

const AudioListener* EngineSound::effectiveListener() const {
    return AudioListener::Alive(listener) ? listener : AudioListener::Current();
}

namespace {

// Inputs may come from the network: a value that is not a number must not reach the synth,
// whose filters would carry it forever.
float Finite(float x, float fallback) { return std::isfinite(x) ? x : fallback; }

}  // namespace

audio::EngineParams EngineSound::MixParams(const AudioSystem& system) const {
    audio::EngineParams p;
    p.id = voiceId_;
    p.input.rpm = Finite(rpm, 0.f);
    p.input.gas = isGasPedal;
    p.input.pitch = std::clamp(Finite(pitch, 1.f), 0.05f, 4.f);
    p.input.opponent = isOpponent;
    p.input.rpmScale = Finite(rpmScale, 10000.f);
    p.input.idleRPM = std::max(Finite(idleRPM, 1000.f), 60.f);
    // Idle is settled first because the redline must stay at least 1 RPM above it; the synth
    // divides by that span.
    p.input.redlineRPM = std::max(Finite(redlineRPM, 10000.f), p.input.idleRPM + 1.f);
    p.input.cylinders = std::clamp(cylinders, 1, 16);
    p.input.strokes = strokes == 2 ? 2 : 4;
    p.input.opponentCutoff = std::clamp(Finite(opponentCutoff, 1800.f), 100.f, 20000.f);
    const float gain = std::max(masterVolume, 0.f) * std::max(volume, 0.f) * system.RouteGain(mixer, mixerParameter) *
                       DistanceGain(effectiveListener(), transform().position(), spatialBlend, minDistance, maxDistance) *
                       (isOpponent ? std::max(opponentVolume, 0.f) : 1.f);
    // A NaN volume passes through std::max and the product, so this last check turns it into
    // silence.
    p.gain = std::clamp(Finite(gain, 0.f), 0.f, 4.f);
    return p;
}

RL_REGISTER_COMPONENT(EngineSound)

}  // namespace rl

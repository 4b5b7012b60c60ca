#pragma once
// Sets the engine-sound component of one bike: base loudness and pitch from the bike's
// upgrades, RPM and throttle every frame, and a short pitch change on each up-shift.
#include "platform/core/Component.h"
#include "platform/core/Curve.h"

namespace rl {

class AudioListener;
class EngineSound;

class ExhoustSoundModule : public Component {
    RL_COMPONENT(ExhoustSoundModule)
public:
    EngineSound* engineSound = nullptr;  // the one on this object, found when created
    bool isMine = false;
    Curve masterVolume_On_ESV;  // bike sound volume value → the engine sound's master volume
    Curve pitch_On_ESV;         // bike sound pitch value → the bike's base pitch multiplier
    float ShiftPitch = 0.85f;   // pitch multiplier right after an up-shift
    float ShiftPitchWaitingTime = 0.15f;
    float capacityPitch = 1.f;  // the bike's base pitch multiplier
    float currentPitch = 1.f;   // the pitch multiplier in effect

    void Awake() override;

    // True for the local player's own bike; other bikes sound as opponents.
    void SetUseForMine(bool mine);
    void SetListener(AudioListener* listener);
    void AdjustExhoustSoundSettings(float volumeValue, float pitchValue);
    void Adjust(float volumeValue, float pitchValue) { AdjustExhoustSoundSettings(volumeValue, pitchValue); }
    // Every frame: phanTramRPM is a percentage (0..100) of the rev range, isTangGa the
    // throttle. The engine sound gets 0..10000 RPM, the gas flag and the current pitch.
    void SetRPM(float phanTramRPM, bool isTangGa);
    // Each up-shift: the shift pitch for ShiftPitchWaitingTime, then the base pitch again.
    // Earlier shifts' waits are not cancelled: the first to end restores the base pitch.
    void OnShift();

    template <class V>
    void Fields(V& v) {
        v("engineSound", engineSound);
        v("isMine", isMine);
        v("masterVolume_On_ESV", masterVolume_On_ESV);
        v("pitch_On_ESV", pitch_On_ESV);
        v("ShiftPitch", ShiftPitch);
        v("ShiftPitchWaitingTime", ShiftPitchWaitingTime);
        v("capacityPitch", capacityPitch);
        v("currentPitch", currentPitch);
    }

private:
    Routine RestorePitch();
};

}  // namespace rl

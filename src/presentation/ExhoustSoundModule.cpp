/*
 * Passes a bike's sound values on to the EngineSound beside it. Pitch goes by way of currentPitch,
 * which a shift lowers for a moment and SetRPM hands over on its next call.
 */
#include "presentation/ExhoustSoundModule.h"

#include "platform/audio/EngineSound.h"
#include "platform/json/FieldIO.h"

namespace rl {

void ExhoustSoundModule::Awake() { engineSound = GetComponent<EngineSound>(); }

void ExhoustSoundModule::SetUseForMine(bool mine) {
    isMine = mine;
    if (engineSound) engineSound->isOpponent = !isMine;
}

void ExhoustSoundModule::SetListener(AudioListener* listener) {
    if (engineSound) engineSound->listener = listener;
}

void ExhoustSoundModule::AdjustExhoustSoundSettings(float volumeValue, float pitchValue) {
    if (engineSound) engineSound->masterVolume = masterVolume_On_ESV.Evaluate(volumeValue);
    // Sets both pitches, so a shift pitch still in effect ends here.
    capacityPitch = currentPitch = pitch_On_ESV.Evaluate(pitchValue);
}

void ExhoustSoundModule::SetRPM(float phanTramRPM, bool isTangGa) {
    if (!engineSound) return;
    engineSound->pitch = currentPitch;
    // Percent to RPM: 50 becomes 5000.
    engineSound->rpm = phanTramRPM * 10000.f / 100.f;
    engineSound->isGasPedal = isTangGa;
    // The owner flag may have been written directly; the engine follows it.
    engineSound->isOpponent = !isMine;
}

void ExhoustSoundModule::OnShift() {
    currentPitch = ShiftPitch;
    StartRoutine(RestorePitch());
}

Routine ExhoustSoundModule::RestorePitch() {
    co_await WaitForSeconds{ShiftPitchWaitingTime};
    // Reads the base pitch after the wait, so a change made meanwhile is the one restored.
    currentPitch = capacityPitch;
}

RL_REGISTER_COMPONENT(ExhoustSoundModule)

}  // namespace rl

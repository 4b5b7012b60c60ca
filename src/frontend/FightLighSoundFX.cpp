/*
 * Starts one of three audio sources per call, independently of the other two; a source left
 * unassigned is skipped silently.
 */
#include "frontend/FightLighSoundFX.h"

#include "platform/audio/Audio.h"
#include "platform/json/FieldIO.h"

namespace rl {

void FightLighSoundFX::Play_Waiting_Sound() {
    if (Waiting_AS) Waiting_AS->Play();
}

void FightLighSoundFX::Play_Timer_Sound() {
    if (Timer_AS) Timer_AS->Play();
}

void FightLighSoundFX::Play_Fight_Sound() {
    if (Fight_AS) Fight_AS->Play();
}

RL_REGISTER_COMPONENT(FightLighSoundFX)

}  // namespace rl

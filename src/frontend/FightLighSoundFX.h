#pragma once
// The three sounds of a race's start lights, played by the events of the start-light
// animation on the race screen.
#include "platform/core/Component.h"

namespace rl {

class AudioSource;

class FightLighSoundFX : public Component {
    RL_COMPONENT(FightLighSoundFX)
public:
    AudioSource* Waiting_AS = nullptr;
    AudioSource* Timer_AS = nullptr;
    AudioSource* Fight_AS = nullptr;

    void Play_Waiting_Sound();
    void Play_Timer_Sound();
    void Play_Fight_Sound();

    template <class V>
    void Fields(V& v) {
        v("Waiting_AS", Waiting_AS);
        v("Timer_AS", Timer_AS);
        v("Fight_AS", Fight_AS);
    }
};

}  // namespace rl

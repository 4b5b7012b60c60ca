#pragma once
// The start lights' timing on the race screen: each time the lights object is shown (the
// fight button restarts it), the waiting tone sounds, a tick for each amber step, and the go
// tone when the countdown ends. These are the light animation's events. A moment after the go
// the lights leave the middle of the screen to the race.
#include "platform/core/Component.h"

namespace rl {

class FightLighSoundFX;

class FightLightSequence : public Component {
    RL_COMPONENT(FightLightSequence)
public:
    FightLighSoundFX* sounds = nullptr;
    int timerSteps = 3;  // amber steps between the waiting tone and the go
    float goneAfterGo = 1.f;  // seconds the green lamps stay up once the race is on

    void OnEnable() override;

    template <class V>
    void Fields(V& v) {
        v("sounds", sounds);
        v("timerSteps", timerSteps);
        v("goneAfterGo", goneAfterGo);
    }

private:
    Routine Sequence(float countdown);
};

}  // namespace rl

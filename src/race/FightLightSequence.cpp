/*
 * Plays the start lights' tones from a coroutine begun on every enable, dividing the countdown
 * evenly between them, and hides its object afterwards.
 */
#include "race/FightLightSequence.h"

#include <algorithm>

#include "frontend/FightLighSoundFX.h"
#include "platform/json/FieldIO.h"
#include "race/GameController.h"

namespace rl {

void FightLightSequence::OnEnable() {
    // The race starts when the countdown routine ends; the go tone is timed to it.
    const GameController* game = GameController::Instance;
    const auto settings = game && game->GCsettingSO ? game->GCsettingSO : GameControllerSettingSO::GetLocalFile();
    StartRoutine(Sequence(settings ? settings->DemNguocSecond : 3.f));
}

Routine FightLightSequence::Sequence(float countdown) {
    const int steps = std::max(timerSteps, 0);
    // The + 1 counts the last wait before the go: 3 seconds with 3 steps gives ticks at 0.75, 1.5
    // and 2.25 and the go at 3, and zero steps still divide by 1.
    const float step = countdown / float(steps + 1);
    if (sounds) sounds->Play_Waiting_Sound();
    for (int i = 0; i < steps; ++i) {
        co_await WaitForSeconds{step};
        if (sounds) sounds->Play_Timer_Sound();
    }
    co_await WaitForSeconds{step};
    if (sounds) sounds->Play_Fight_Sound();
    co_await WaitForSeconds{goneAfterGo};
    gameObject().SetActive(false);
}

RL_REGISTER_COMPONENT(FightLightSequence)

}  // namespace rl

#pragma once
// Pausing an offline race: the pause button on the race screen, Escape or P, the pad's Start,
// or the window losing the focus. While paused the race's clock, physics, routines and sound
// stand still; the panel offers RESUME, RESTART and HOME. Online races never pause (the
// other rider goes on), so the button is not there.
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class GameObject;
class GamePlayCanvasManager;

class RacePauseController : public Component, public SceneInstance<RacePauseController> {
    RL_COMPONENT(RacePauseController)
    GameObject* PauseButton = nullptr;
    GameObject* PausePannel = nullptr;
    bool isPaused = false;

    // Builds the button and the panel on the race screen (once).
    static RacePauseController& AttachTo(GamePlayCanvasManager& screen);

    // An offline race is on (lights or racing), and no result is shown.
    bool CanPause() const;
    // A race (offline or online) is being ridden: the lights or the run, no result yet.
    bool IsRiding() const;
    void Pause();
    void Resume();
    void OnRestartButton();
    void OnHomeButton();

    void Update() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("PauseButton", PauseButton);
        v("PausePannel", PausePannel);
    }

private:
    void Build();
    GamePlayCanvasManager* screen() const;

    GameObject* resumeButton_ = nullptr;
    bool fightWasShown_ = false;
};

}  // namespace rl

#pragma once
// The race screen's part of ghosts and replays: the live gap to the ghost while racing
// ("−0.23 s" ahead, "+0.41 s" behind), and on the offline result panel "NEW BEST" after a
// run faster than the mission's best, GHOST (race the best of this mission again, beside
// you) and REPLAY (watch the run just finished).
#include <string>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class Text;

class GhostRaceView : public Component {
    RL_COMPONENT(GhostRaceView)
public:
    GameObject* GapPannel = nullptr;
    Text* GapText = nullptr;
    GameObject* ResultExtras = nullptr;
    GameObject* NewBestLabel = nullptr;
    GameObject* GhostButton = nullptr;
    GameObject* ReplayButton = nullptr;

    // "−0.23 s" with the player ahead, "+0.41 s" behind, in green or red.
    static std::string GapText_(float gap);

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // The two result-panel buttons.
    void OnGhostButton();
    void OnReplayButton();

    template <class V>
    void Fields(V& v) {
        v("GapPannel", GapPannel);
        v("GapText", GapText);
        v("ResultExtras", ResultExtras);
        v("NewBestLabel", NewBestLabel);
        v("GhostButton", GhostButton);
        v("ReplayButton", ReplayButton);
    }

private:
    void UpdateGap();
    void UpdateResultExtras();
};

}  // namespace rl

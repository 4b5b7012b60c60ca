#pragma once
// GHOST beside START in the missions list: shown when the mission picked has a best run;
// it starts the mission as START does, with that best run racing beside the player.
#include <string>

#include "platform/core/Component.h"

namespace rl {

class GameObject;

class MissionGhostButton : public Component {
    RL_COMPONENT(MissionGhostButton)
public:
    GameObject* GhostButton = nullptr;
    GameObject* StartMissionButton = nullptr;

    void Start() override;
    // The list is opened again after a race: its mission may have a best run now.
    void OnEnable() override { shownKey_ = "-"; }
    void Update() override;
    void OnGhostButton();

    template <class V>
    void Fields(V& v) {
        v("GhostButton", GhostButton);
        v("StartMissionButton", StartMissionButton);
    }

private:
    std::string shownKey_ = "-";  // the mission whose best run was last looked for
    bool hasBest_ = false;
};

}  // namespace rl

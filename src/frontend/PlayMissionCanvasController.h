#pragma once
// The mission screen of the play menu. For wheelie training it lists the chosen bike's
// missions, shows the details of the highlighted one and starts it; a battle race has no
// list: a random battle mission is drawn and the race starts at once.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace rl {

class GameObject;

class PlayMissionCanvasController : public Component {
    RL_COMPONENT(PlayMissionCanvasController)
public:
    GameObject* MissionListContent = nullptr;
    std::string MissionItemButton;  // template of one list entry
    GameObject* MissionContentPannel = nullptr;
    GameObject* RewardPannel = nullptr;
    // The highlighted mission; kept between openings.
    int32_t viewMissionIndex = 0;

    void Start() override;

    void RefreshUI();
    void RefreshMissionList();
    void OnStartMissionButton();

    template <class V>
    void Fields(V& v) {
        v("MissionListContent", MissionListContent);
        v("MissionItemButton", MissionItemButton);
        v("MissionContentPannel", MissionContentPannel);
        v("RewardPannel", RewardPannel);
        v("viewMissionIndex", viewMissionIndex);
    }

private:
    void FitListToContent();
    bool startWired_ = false;
};

}  // namespace rl

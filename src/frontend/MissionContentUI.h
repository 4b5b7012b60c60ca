#pragma once
// The details of the mission chosen in the list: its type, distance, the rival's level for a
// battle race, the coin reward, and the start button. The rival, time-target and
// points-target panels stay hidden; their widgets are kept for the screen's layout.
#include "platform/core/Component.h"

namespace rl {

class GameObject;
class MissionItem;
class Text;
class UiImage;

class MissionContentUI : public Component {
    RL_COMPONENT(MissionContentUI)
public:
    GameObject* content = nullptr;
    GameObject* StartMissionButton = nullptr;
    Text* missionTypeLabel = nullptr;
    UiImage* missionTypeIcon = nullptr;
    GameObject* DistancePannel = nullptr;
    Text* distanceLabel = nullptr;
    GameObject* RivalPannel = nullptr;
    Text* rivalName = nullptr;
    Text* rivalDifficultyLabel = nullptr;
    Text* rivalBikeLabel = nullptr;
    Text* rivalCapacity = nullptr;
    UiImage* XeIcon = nullptr;
    UiImage* rivalPiston = nullptr;
    UiImage* rivalCrankshaft = nullptr;
    UiImage* rivalCamshaft = nullptr;
    UiImage* rivalCaburetor = nullptr;
    UiImage* rivalTransmission = nullptr;
    GameObject* DifficultyPannel = nullptr;
    Text* DifficultyLabel = nullptr;
    GameObject* TimeTargetPannel = nullptr;
    Text* timeTargetLabel = nullptr;
    GameObject* RacePointTargetPannel = nullptr;
    Text* racePointTargetLabel = nullptr;
    Text* coinRewardLabel = nullptr;
    Text* trainingHintLabel = nullptr;  // our own: the line that says what a training asks for

    // Can be called again for another mission: the panels' visibility and the content height are
    // worked out afresh, while a label whose value is not available keeps its old text.
    void SetUI(MissionItem& missionItem);

    template <class V>
    void Fields(V& v) {
        v("content", content);
        v("StartMissionButton", StartMissionButton);
        v("missionTypeLabel", missionTypeLabel);
        v("missionTypeIcon", missionTypeIcon);
        v("DistancePannel", DistancePannel);
        v("distanceLabel", distanceLabel);
        v("RivalPannel", RivalPannel);
        v("rivalName", rivalName);
        v("rivalDifficultyLabel", rivalDifficultyLabel);
        v("rivalBikeLabel", rivalBikeLabel);
        v("rivalCapacity", rivalCapacity);
        v("XeIcon", XeIcon);
        v("rivalPiston", rivalPiston);
        v("rivalCrankshaft", rivalCrankshaft);
        v("rivalCamshaft", rivalCamshaft);
        v("rivalCaburetor", rivalCaburetor);
        v("rivalTransmission", rivalTransmission);
        v("DifficultyPannel", DifficultyPannel);
        v("DifficultyLabel", DifficultyLabel);
        v("TimeTargetPannel", TimeTargetPannel);
        v("timeTargetLabel", timeTargetLabel);
        v("RacePointTargetPannel", RacePointTargetPannel);
        v("racePointTargetLabel", racePointTargetLabel);
        v("coinRewardLabel", coinRewardLabel);
        v("trainingHintLabel", trainingHintLabel);
    }
};

}  // namespace rl

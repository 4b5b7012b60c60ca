/*
 * Fills the detail panel for one mission and stacks its sub-panels from the top down. SetUI writes
 * the texts and icon, hides the optional panels, then shows the difficulty panel again for a
 * battle race or writes the hint for a points training. A running height places the difficulty
 * panel and finally sizes the content box.
 */
#include "frontend/MissionContentUI.h"

#include "economy/DistanceSO.h"
#include "economy/GameMathf.h"
#include "economy/MissionItem.h"
#include "economy/MissionListSO.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {
namespace {

void Show(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

RectTransform* RectOf(GameObject* object) { return object ? object->GetComponent<RectTransform>() : nullptr; }

}  // namespace

void MissionContentUI::SetUI(MissionItem& missionItem) {
    if (missionTypeLabel) missionTypeLabel->text = missionItem.getMissionTypeText();
    if (missionTypeIcon)
        if (auto list = MissionListSO::getCurrentMissionLists())
            missionTypeIcon->texture = list->getMissionTypeIcon(missionItem.missionType);
    auto distances = DistanceSO::GetLocalFile();
    // The index comes from the mission's data, so both ends are checked before it is used on the
    // list.
    if (distanceLabel && distances && missionItem.distanceIndex >= 0 &&
        size_t(missionItem.distanceIndex) < distances->distanceItems.size())
        distanceLabel->text = FormatFloat(distances->distanceItems[size_t(missionItem.distanceIndex)].distanceValue) + "m";
    // A mission without a coin reward shows the text for 0.
    if (coinRewardLabel) coinRewardLabel->text = GameMathf::ToMoneyString(int64_t(missionItem.getRewardCoin().value_or(0)));

    Show(StartMissionButton, true);
    RectTransform* distance = RectOf(DistancePannel);
    if (distance) distance->anchoredPosition = {0.f, -10.f};
    // Hiding all of them first clears the difficulty panel left by a battle race chosen earlier.
    for (GameObject* panel : {RivalPannel, DifficultyPannel, TimeTargetPannel, RacePointTargetPannel}) Show(panel, false);

    // h is the depth used so far: the top gap of 10 plus the distance panel's height, so a height
    // of 60 gives 70.
    float h = (distance ? distance->sizeDelta.y : 0.f) + 10.f;
    if (missionItem.missionType == MissionType::BattleRace) {
        Show(DifficultyPannel, true);
        if (RectTransform* difficulty = RectOf(DifficultyPannel)) {
            // Offsets go negative downwards. With h at 70 the panel sits at -90, and a height of
            // 80 brings h to 170.
            difficulty->anchoredPosition = {difficulty->anchoredPosition.x, -(h + 20.f)};
            h += difficulty->sizeDelta.y + 20.f;
        }
        if (DifficultyLabel) DifficultyLabel->text = missionItem.getAiLevelLabel();
    } else if (missionItem.missionType == MissionType::RacePointRequest && trainingHintLabel) {
        // What a training asks for, before the player sets off.
        trainingHintLabel->text = "Score <b>" + FormatF0(missionItem.racePointTarget()) +
                                  " wheelie points</b>: hold the front wheel up, the longer each wheelie lasts, the more it scores.";
    }
    // Set last, once h includes every panel that was shown.
    if (RectTransform* box = RectOf(content)) box->sizeDelta = {0.f, h};
}

RL_REGISTER_COMPONENT(MissionContentUI)

}  // namespace rl

/*
 * Fills one row of the mission list and switches its look. SetUI writes the icon and text,
 * SetButtonEvent hooks up the click, and SetButtonEnable and SetDone can be called again whenever
 * the choice or progress changes.
 */
#include "frontend/MissionItemUI.h"

#include <string>

#include "economy/MissionItem.h"
#include "economy/MissionListSO.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

void MissionItemUI::SetUI(int index, MissionItem& missionItem) {
    if (icon) {
        auto list = MissionListSO::getCurrentMissionLists();
        if (list) icon->texture = list->getMissionTypeIcon(missionItem.missionType);
    }
    // The icon is set before this return, so a row without a label still gets its picture.
    if (!missionNameLabel) return;
    missionNameLabel->text = std::to_string(index) + ".  " + missionItem.getMissionName();
    // A training says what it asks for in its row too.
    if (missionItem.missionType == MissionType::RacePointRequest)
        missionNameLabel->text += " <size=18>- " + FormatF0(missionItem.racePointTarget()) + " pts</size>";
}

void MissionItemUI::SetButtonEvent(std::function<void()> action) {
    // Adds to the listeners already on the button, so a second call makes one click run both
    // actions.
    if (Button* button = GetComponent<Button>(); button && action) button->onClick.AddListener(std::move(action));
}

void MissionItemUI::SetButtonEnable(bool isEnable) {
    if (UiImage* background = GetComponent<UiImage>()) background->color = isEnable ? EnableButtonColor : DisableButtonColor;
    // One colour serves the text and the icon, so they change together.
    const Vec4 label = isEnable ? EnableLabelColor : DisableLabelColor;
    if (missionNameLabel) missionNameLabel->color = label;
    if (icon) icon->color = label;
}

void MissionItemUI::SetDone(bool isDone) {
    if (doneMark) doneMark->SetActive(isDone);
}

RL_REGISTER_COMPONENT(MissionItemUI)

}  // namespace rl

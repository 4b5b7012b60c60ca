/*
 * Fills the mission screen by the mission type found in the match information. For wheelie
 * training it builds the list, and a click on an entry stores its index and builds the list again,
 * so the highlight, the details and the match's mission all come from viewMissionIndex in one
 * pass. The start button then only requests the gameplay state and relies on that pass having
 * stored the mission. A battle race skips the list, draws a mission and requests gameplay in the
 * same call.
 */
#include "frontend/PlayMissionCanvasController.h"

#include <vector>

#include "economy/CompletedTrainings.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/MissionListSO.h"
#include "frontend/CanvasManager.h"
#include "frontend/MissionContentUI.h"
#include "frontend/MissionItemUI.h"
#include "frontend/UI_FXsound.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace rl {
namespace {

// Switching off and on again makes whatever runs on activation start over. An object that was
// inactive ends up active.
void Restart(GameObject* object) {
    if (!object) return;
    object->SetActive(false);
    object->SetActive(true);
}

}  // namespace

void PlayMissionCanvasController::Start() {
    // The details' start button is the one way into a wheelie mission.
    MissionContentUI* details = MissionContentPannel ? MissionContentPannel->GetComponent<MissionContentUI>() : nullptr;
    Button* start = details && details->StartMissionButton ? details->StartMissionButton->GetComponent<Button>() : nullptr;
    // The flag keeps a repeated Start from adding a second listener, which would request gameplay
    // twice for one press.
    if (start && !startWired_) start->onClick.AddListener([this] { OnStartMissionButton(); });
    startWired_ = start != nullptr;
}

void PlayMissionCanvasController::RefreshUI() {
    auto match = InMatchInformationSO::GetLocalFile();
    if (!match) {
        Log::Error("PlayMissionCanvasController: no match information");
        return;
    }
    match->networkType = NetworkType::LocalRace;
    if (match->missionType == MissionType::RacePointRequest) {
        RefreshMissionList();
    } else if (match->missionType == MissionType::BattleRace) {
        // Drawn before gameplay is requested, so the match already holds its mission when the
        // state changes.
        match->setRandomMissionItem();
        if (CanvasManager* canvas = CanvasManager::Instance) canvas->SetMainState_To_GamePlay();
    }
}

void PlayMissionCanvasController::RefreshMissionList() {
    if (!MissionListContent) return;
    Transform& content = MissionListContent->transform();
    // Loops over a copy, because destroying a child may change the list of children being walked.
    for (Transform* child : std::vector<Transform*>(content.children())) scene().Destroy(child->gameObject());

    auto list = MissionListSO::getCurrentMissionLists();
    auto match = InMatchInformationSO::GetLocalFile();
    if (!list || !match) return;
    const CompletedTrainings completed;
    const int bike = SaveLoadSystem::Instance ? SaveLoadSystem::Instance->playerData().XeDangChon : -1;
    for (size_t i = 0; i < list->missionItems.size(); ++i) {
        GameObject* entry = Templates::Instantiate(scene(), MissionItemButton, &content);
        MissionItemUI* item = entry ? entry->GetComponent<MissionItemUI>() : nullptr;
        if (!item) {
            Log::Error("PlayMissionCanvasController: the entry template \"" + MissionItemButton + "\" has no MissionItemUI");
            return;
        }
        const int index = int(i);
        // The index is captured by value, so each entry keeps its own. It is stored before the
        // rebuild because RefreshMissionList reads viewMissionIndex to choose the highlighted
        // entry.
        item->SetButtonEvent([this, index] {
            viewMissionIndex = index;
            RefreshMissionList();
            if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayItemButtonSound();
        });
        // Entries are numbered from 1: index 0 is passed as 1.
        item->SetUI(index + 1, list->missionItems[i]);
        item->SetButtonEnable(false);
        // Completion is looked up by bike and list position, so reordering a bike's missions would
        // move the marks to other missions.
        item->SetDone(list->missionItems[i].missionType == MissionType::RacePointRequest && completed.IsDone(bike, index));
        // A shorter list than the last one (another bike) highlights nothing and keeps the
        // match's mission as it was.
        if (index != viewMissionIndex) continue;
        // Only the highlighted entry gets this far; the others were switched off above and
        // skipped.
        item->SetButtonEnable(true);
        Restart(RewardPannel);
        Restart(MissionContentPannel);
        if (auto* details = MissionContentPannel ? MissionContentPannel->GetComponent<MissionContentUI>() : nullptr)
            details->SetUI(list->missionItems[i]);
        match->missionItem = list->missionItems[i];
        match->distanceIndex = match->missionItem.distanceIndex;
        // Track and daytime are drawn again on every rebuild, so clicking the entry that is
        // already highlighted can change both.
        match->SetRandomTrack();
        match->SetRandomDaytime();
    }
    // Sizes are known once the entries have been laid out: the next frame.
    Invoke(0.f, [this] { FitListToContent(); });
}

void PlayMissionCanvasController::FitListToContent() {
    if (!MissionListContent) return;
    RectTransform* rect = MissionListContent->GetComponent<RectTransform>();
    if (!rect) return;
    // Axis 1 is the height, worked out for the width the list has now.
    rect->sizeDelta.y = PreferredSize(*MissionListContent, 1, rect->size().x);
    rect->anchoredPosition = {0.f, 0.f};  // back to the top of the list
}

void PlayMissionCanvasController::OnStartMissionButton() {
    if (CanvasManager* canvas = CanvasManager::Instance) canvas->SetMainState_To_GamePlay();
}

RL_REGISTER_COMPONENT(PlayMissionCanvasController)

}  // namespace rl

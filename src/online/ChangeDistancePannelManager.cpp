/*
 * Fills a scrolling list with one button for each entry of the distance data and lights the one
 * the match currently uses. RefreshUI rebuilds the list from nothing on each call, so the
 * highlight follows the match information as it stands then. A click goes to
 * InRoomMainStateController::OnChangeDistance with the entry's index; this panel changes no
 * distance itself, and its close button just hides its own object.
 */
#include "online/ChangeDistancePannelManager.h"

#include <vector>

#include "economy/DistanceSO.h"
#include "economy/InMatchInformationSO.h"
#include "online/DistanceItemButtonUI.h"
#include "online/InRoomMainStateController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/json/FieldIO.h"

namespace rl {

void ChangeDistancePannelManager::Start() {
    if (Button* button = CloseButton ? CloseButton->GetComponent<Button>() : nullptr)
        button->onClick.AddListener([this] { OnCloseButton(); });
}

void ChangeDistancePannelManager::RefreshUI() {
    if (!distanceListContent) return;
    // The children are copied into a vector first, so the loop does not walk a list that Destroy
    // could change under it.
    for (Transform* child : std::vector<Transform*>(distanceListContent->children())) scene().Destroy(child->gameObject());
    auto distances = DistanceSO::GetLocalFile();
    auto match = InMatchInformationSO::GetLocalFile();
    if (!distances) return;

    // Running offset of the next button. With buttons 100 high and the spacing of 15 they sit at
    // 0, -115 and -230, and the content ends 345 high, the last gap included.
    float height = 0.f;
    for (size_t i = 0; i < distances->distanceItems.size(); ++i) {
        GameObject* entry = Templates::Instantiate(scene(), DistanceItemButton, distanceListContent);
        DistanceItemButtonUI* item = entry ? entry->GetComponent<DistanceItemButtonUI>() : nullptr;
        if (!item) {
            Log::Error("ChangeDistancePannelManager: the button template \"" + DistanceItemButton +
                       "\" has no DistanceItemButtonUI");
            return;
        }
        const int index = int(i);
        if (auto* rect = entry->GetComponent<RectTransform>()) {
            rect->anchoredPosition.y = -height;
            height += rect->sizeDelta.y + kButtonSpacing;
        }
        item->SetUI(index, match && match->distanceIndex == index);
        // The index is captured by value and the controller looked up on the click, so the button
        // holds no pointer to it.
        item->SetButtonEvent([index] {
            if (InRoomMainStateController* room = InRoomMainStateController::Instance) room->OnChangeDistance(index);
        });
    }
    if (auto* rect = distanceListContent->gameObject().GetComponent<RectTransform>()) rect->sizeDelta.y = height;
}

void ChangeDistancePannelManager::OnCloseButton() { gameObject().SetActive(false); }

RL_REGISTER_COMPONENT(ChangeDistancePannelManager)

}  // namespace rl

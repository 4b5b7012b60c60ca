/*
 * Shows one distance as a whole number followed by "m", recolours the button when that distance is
 * the current one, and passes clicks to whatever action the list gives it.
 */
#include "online/DistanceItemButtonUI.h"

#include "economy/DistanceSO.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/json/FieldIO.h"

namespace rl {

void DistanceItemButtonUI::SetUI(int distanceIndex, bool isActive) {
    auto distances = DistanceSO::GetLocalFile();
    if (LabelText && distances && distanceIndex >= 0 && size_t(distanceIndex) < distances->distanceItems.size())
        LabelText->text = FormatF0(distances->distanceItems[size_t(distanceIndex)].distanceValue) + "m";
    // An inactive button keeps its template's colours. Nothing here turns the active colours off
    // again, so the list makes new buttons instead of reusing lit ones.
    if (!isActive) return;
    if (UiImage* image = gameObject().GetComponent<UiImage>()) image->color = ActiveButtonColor;
    if (LabelText) LabelText->color = ActiveLabelColor;
}

void DistanceItemButtonUI::SetButtonEvent(std::function<void()> action) {
    if (Button* button = gameObject().GetComponent<Button>()) button->onClick.AddListener(std::move(action));
}

RL_REGISTER_COMPONENT(DistanceItemButtonUI)

}  // namespace rl

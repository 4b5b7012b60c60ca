#include "frontend/NationItemUI.h"

#include "frontend/NationListSO.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

void NationItemUI::SetUI(const NationItem& nationItem, std::function<void()> action) {
    // The flag is drawn by the interface from its design; NationIcon names a picture that
    // no build ships.
    if (NationImage) NationImage->icon = FlagIconName(nationItem.flagDesign);
    if (NationLabel) NationLabel->text = nationItem.NationLabel;
    if (Button* button = GetComponent<Button>(); button && action) button->onClick.AddListener(std::move(action));
}

void NationItemUI::SetButtonEnable(bool isEnable) {
    if (UiImage* background = GetComponent<UiImage>()) background->color = isEnable ? EnableButtonColor : DisableButtonColor;
    if (NationLabel) NationLabel->color = isEnable ? EnableLabelColor : DisableLabelColor;
}

RL_REGISTER_COMPONENT(NationItemUI)

}  // namespace rl

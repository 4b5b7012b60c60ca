/*
 * Pushes one level value, a fraction of the full gauge, to whichever gauge is wired, slider or
 * filled bar, then swaps the picture.
 */
#include "garage/AbilityIcon.h"

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiImage.h"

namespace rl {

void AbilityIcon::SetUI(float sliderValue, const std::string& ablitySprite) {
    // Setting the value silently keeps the slider's change listeners from treating a refresh as
    // player input.
    if (levelSlider) levelSlider->SetValueWithoutNotify(sliderValue);
    if (levelFill) {
        levelFill->fillMethod = ImageFill::Horizontal;
        levelFill->fillAmount = sliderValue;
    }
    if (!IconObject) return;
    if (UiImage* image = IconObject->GetComponent<UiImage>()) image->texture = ablitySprite;
    IconObject->SetActive(false);
    IconObject->SetActive(true);
}

RL_REGISTER_COMPONENT(AbilityIcon)

}  // namespace rl

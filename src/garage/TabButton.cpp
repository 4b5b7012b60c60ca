/*
 * Paints a tab in one of its two colour sets and remembers which.
 */
#include "garage/TabButton.h"

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

// Changes this tab alone; deselecting its neighbours is up to the caller.
void TabButton::SetButtonSelected(bool isSelected) {
    isSelected_ = isSelected;
    if (UiImage* background = GetComponent<UiImage>()) background->color = isSelected ? SelectedBackgroundColor : NormalBackgroundColor;
    // Text and icon share this colour, apart from the background's.
    const Vec4 component = isSelected ? SelectedComponentColor : NormalComponentColor;
    if (textComponent) textComponent->color = component;
    if (iconComponent) iconComponent->color = component;
}

RL_REGISTER_COMPONENT(TabButton)

}  // namespace rl

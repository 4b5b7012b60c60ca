/*
 * Remembers whether the tab is chosen and paints background and label to match, skipping either
 * one that isn't set.
 */
#include "chat/ChatTabButtonUI.h"

#include "platform/json/FieldIO.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

void ChatTabButtonUI::SetSelected(bool selected) {
    selected_ = selected;
    if (background) background->color = selected ? ActiveButtonColor : IdleButtonColor;
    if (label) label->color = selected ? ActiveLabelColor : IdleLabelColor;
}

RL_REGISTER_COMPONENT(ChatTabButtonUI)

}  // namespace rl

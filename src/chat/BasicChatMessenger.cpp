#include "chat/BasicChatMessenger.h"

#include <algorithm>

#include "chat/BasicMessengerType.h"
#include "frontend/NationListSO.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

void BasicChatMessenger::SetUI(const BasicMessengerType& messenger) {
    if (nationIcon)
        if (const auto nations = NationListSO::GetLocalFile())
            if (const NationItem* nation = nations->getNationItem(messenger.nationIndex))
                nationIcon->icon = FlagIconName(nation->flagDesign);
    // Other players' words: shown as typed, a tag in them is just characters.
    if (playerNameText) {
        playerNameText->richText = false;
        playerNameText->text = messenger.playerName;
    }
    if (messengerOutput) {
        messengerOutput->richText = false;
        messengerOutput->text = messenger.messengerText;
    }
    RectTransform* row = GetComponent<RectTransform>();
    if (!row || !messFieldRect || !messengerOutput) return;
    const float rowWidth = row->size().x;
    const float width =
        std::min(messengerOutput->preferredWidth() + 40.f - messFieldRect->anchoredPosition.x, rowWidth);
    messFieldRect->SetSizeWithCurrentAnchors(0, width);
    // The text wraps inside its background: measure the height at the width it now has.
    // The text wraps inside its background: measure the height at the width it now has.
    const RectTransform* textRect = messengerOutput->GetComponent<RectTransform>();
    const float textHeight = messengerOutput->PreferredHeightFor(textRect ? textRect->size().x : width);
    messFieldRect->SetSizeWithCurrentAnchors(1, textHeight + 10.f);
    row->SetSizeWithCurrentAnchors(1, messFieldRect->size().y + Yoffset);
}

RL_REGISTER_COMPONENT(BasicChatMessenger)

}  // namespace rl

/*
 * Sends the player's typed text to the room chat and appends received lines to one growing Text.
 * Typed text is trimmed, stripped of the banned substrings and trimmed again before RoomChat gets
 * it; sending appends nothing here, that is left to OnReceivedMessage. Receiving and clearing both
 * end in Adjust, which fits the scroll content to the text's new height. A missing object or
 * component makes the step that needs it do nothing.
 */
#include "chat/RoomChatPannel.h"

#include "chat/ChatText.h"
#include "chat/RoomChat.h"
#include "frontend/UI_FXsound.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rl {

RL_REGISTER_COMPONENT(RoomChatPannel)

std::string RoomChatPannel::RemoveBanStrings(std::string text, const std::vector<std::string>& banStrings) {
    for (const std::string& ban : banStrings) {
        // An empty entry would match at every position without moving the search on, so the loop
        // would never end.
        if (ban.empty()) continue;
        std::string kept;
        // One pass per entry, resuming after each match, so text joined by a deletion is not
        // searched again for that entry: removing "ab" from "aabb" leaves "ab".
        for (size_t at = 0;;) {
            const size_t found = text.find(ban, at);
            kept.append(text, at, found == std::string::npos ? std::string::npos : found - at);
            if (found == std::string::npos) break;
            at = found + ban.size();
        }
        text = std::move(kept);
    }
    return text;
}

void RoomChatPannel::Awake() {
    contentRect = messengerContent ? messengerContent->gameObject().GetComponent<RectTransform>() : nullptr;
    if (Button* send = SendButton ? SendButton->GetComponent<Button>() : nullptr)
        send->onClick.AddListener([this] { SendInRoomMessage(); });
}

void RoomChatPannel::OnEnable() { Adjust(); }

Text* RoomChatPannel::OutputText() const { return messengerOutput ? messengerOutput->GetComponent<Text>() : nullptr; }

const std::string& RoomChatPannel::outputText() const {
    // The result is a reference, so the case without a Text needs a string that outlives the call.
    static const std::string kNone;
    const Text* text = OutputText();
    return text ? text->text : kNone;
}

void RoomChatPannel::SendInRoomMessage() {
    if (!messengerInput) return;
    const std::string typed = TrimWhiteSpace(messengerInput->text());
    if (typed.empty()) return;
    // Deleting an entry can bare spaces at the ends or leave nothing. Wholly banned text is not
    // sent, yet the input is still cleared below.
    const std::string kept = TrimWhiteSpace(RemoveBanStrings(typed, banStrings));
    if (!kept.empty())
        if (RoomChat* chat = RoomChat::Instance) chat->SendRoomChatMessage(kept);
    messengerInput->setText("");
}

void RoomChatPannel::OnReceivedMessage(const std::string& line) {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlayMessengerTypeSound(MessengerType::Popup);
    if (Text* text = OutputText()) text->text += line + "\n \n";
    Adjust();
}

void RoomChatPannel::Adjust() {
    Text* text = OutputText();
    if (!text) return;
    const float height = text->preferredHeight();
    if (RectTransform* output = messengerOutput->GetComponent<RectTransform>()) output->SetSizeWithCurrentAnchors(1, height);
    if (contentRect) {
        contentRect->sizeDelta = {0.f, height};
        // Puts the content back at its anchor, so a scroll offset held there is lost with each new
        // line.
        contentRect->anchoredPosition = {0.f, 0.f};
    }
}

void RoomChatPannel::ClearMessengerLists() {
    contentRect = messengerContent ? messengerContent->gameObject().GetComponent<RectTransform>() : nullptr;
    if (Text* text = OutputText()) text->text.clear();
    if (contentRect) contentRect->sizeDelta = {0.f, 0.f};
    Adjust();
}

}  // namespace rl

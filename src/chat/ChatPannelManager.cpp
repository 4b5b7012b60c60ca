/*
 * Shows the chat manager's state and messages as a cover, tab colours and a list of bubbles.
 * RefreshUI opens the panel: it empties the list, joins the manager's panel list, installs the
 * event handlers and connects if needed. From then on the events drive the cover and the tabs,
 * while each received message becomes a bubble that is laid out at once and again on the next
 * frame. Button clicks go the other way, into the manager.
 */
#include "chat/ChatPannelManager.h"

#include <algorithm>
#include <functional>

#include "chat/BasicChatMessenger.h"
#include "chat/BasicMessengerType.h"
#include "chat/ChatManager.h"
#include "chat/ChatTabButtonUI.h"
#include "chat/ChatText.h"
#include "economy/SaveLoadSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace rl {

RL_REGISTER_COMPONENT(ChatPannelManager)

void ChatPannelManager::Awake() {
    // Stays null when there is no content object, and ResizeContent then does nothing.
    contentRect = messengerContent ? messengerContent->gameObject().GetComponent<RectTransform>() : nullptr;
    WireClick(RetryButton, [this] { OnRetryButton(); });
    WireClick(SendButton, [this] { OnSendButton(); });
    if (NationTabButton) WireClick(&NationTabButton->gameObject(), [this] { OnNationChannelButton(); });
    if (WorldTabButton) WireClick(&WorldTabButton->gameObject(), [this] { OnWorldChannelButton(); });
}

// The handlers and the manager's list hold a bare pointer to this panel, so they must be taken out
// before it goes. If the manager is already gone there is nothing to detach from.
void ChatPannelManager::OnDestroy() {
    ChatManager* chat = ChatManager::Instance;
    if (!chat) return;
    std::erase(chat->chatPannelManagers, this);
    chat->Event_OnConnectedToServer.RemoveListener(listenerIds_[0]);
    chat->Event_OnDisconnectToServer.RemoveListener(listenerIds_[1]);
    chat->Event_OnSetChannel.RemoveListener(listenerIds_[2]);
}

void ChatPannelManager::ShowCover(const std::string& text, bool retry) {
    if (ConnectStatusPannel) ConnectStatusPannel->SetActive(true);
    if (ConnectStatusLabel) ConnectStatusLabel->text = text;
    if (RetryButton) RetryButton->SetActive(retry);
}

void ChatPannelManager::HideCover() {
    if (ConnectStatusPannel) ConnectStatusPannel->SetActive(false);
}

// Can run again each time the panel opens: the list starts empty and the cover goes up first, to
// be hidden below if the connection already stands.
void ChatPannelManager::RefreshUI() {
    ClearMessengerLists();
    ShowCover(kConnectingText, false);
    ChatManager* chat = ChatManager::Instance;
    if (!chat) return;
    // A panel placed without being named in the scene's list joins it when it opens.
    if (std::find(chat->chatPannelManagers.begin(), chat->chatPannelManagers.end(), this) == chat->chatPannelManagers.end())
        chat->chatPannelManagers.push_back(this);
    // Clears the listeners of all panels, so repeated openings don't stack handlers and the panel
    // opened last is the one that follows the events.
    chat->Event_OnConnectedToServer.RemoveAllListeners();
    chat->Event_OnDisconnectToServer.RemoveAllListeners();
    chat->Event_OnSetChannel.RemoveAllListeners();
    listenerIds_ = {chat->Event_OnConnectedToServer.AddListener([this] { HideCover(); }),
                    chat->Event_OnDisconnectToServer.AddListener([this] { ShowCover(kCantConnectText, true); }),
                    chat->Event_OnSetChannel.AddListener([this] { OnSetChannel(); })};
    // The handlers must be in place by now: Connect can report a failed start before it returns,
    // and the cover would otherwise stay on the connecting text without a retry button.
    if (chat->isConnected) HideCover();
    else chat->Connect();
}

void ChatPannelManager::OnRetryButton() {
    ShowCover(kConnectingText, false);
    ChatManager* chat = ChatManager::Instance;
    if (!chat) return;
    // The connection may have come up since the button was shown; connecting again would replace a
    // working client.
    if (chat->isConnected) HideCover();
    else chat->Connect();
}

void ChatPannelManager::OnNationChannelButton() {
    ChatManager* chat = ChatManager::Instance;
    // Clicking the tab already chosen returns here, so its bubbles stay.
    if (!chat || chat->currentChatChannel == ChatChannel::Nation) return;
    // Emptied before the switch, so bubbles of the old channel don't mix with those of the new
    // one.
    ClearMessengerLists();
    chat->SetChannelTo(ChatChannel::Nation);
}

void ChatPannelManager::OnWorldChannelButton() {
    ChatManager* chat = ChatManager::Instance;
    if (!chat || chat->currentChatChannel == ChatChannel::World) return;
    ClearMessengerLists();
    chat->SetChannelTo(ChatChannel::World);
}

// Reads the channel from the manager instead of the clicked tab, so the return to the world
// channel after a new connection is shown too.
void ChatPannelManager::OnSetChannel() {
    if (NationTabButton) NationTabButton->SetSelected(false);
    if (WorldTabButton) WorldTabButton->SetSelected(false);
    const ChatManager* chat = ChatManager::Instance;
    if (!chat) return;
    ChatTabButtonUI* chosen = chat->currentChatChannel == ChatChannel::Nation ? NationTabButton : WorldTabButton;
    if (chosen) chosen->SetSelected(true);
}

void ChatPannelManager::OnSendButton() {
    if (!messengerInput) return;
    const std::string text = TrimWhiteSpace(messengerInput->text());
    // Text of white space alone is not sent and stays in the field.
    if (text.empty()) return;
    if (ChatManager* chat = ChatManager::Instance) chat->SendMessenger(text);
    messengerInput->setText("");
}

int ChatPannelManager::bubbleCount() const { return messengerContent ? messengerContent->childCount() : 0; }

// The empty sender makes the other overload keep the user id found in the record.
void ChatPannelManager::OnReceivedMessenger(const std::string& messenger) { OnReceivedMessenger(messenger, {}); }

// Builds one bubble per message. Text that can't be parsed gives a record with default fields and
// still makes a bubble.
void ChatPannelManager::OnReceivedMessenger(const std::string& messenger, const std::string& sender) {
    if (!messengerContent) return;
    BasicMessengerType message(messenger);
    if (!sender.empty()) message.AuthValues = sender;
    const SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // Without a save system no message counts as the player's own, and the other players' template
    // is used.
    const bool mine = saves && message.AuthValues == const_cast<SaveLoadSystem*>(saves)->playerData().AuthValues;
    GameObject* bubble = Templates::Instantiate(scene(), mine ? MineBasicMessengerUI : OcBasicMessengerUI, messengerContent);
    if (!bubble) return;
    // Laid out once first, so the row has the list's width before the bubble fits itself to it.
    ResizeContent();
    if (BasicChatMessenger* ui = bubble->GetComponent<BasicChatMessenger>()) ui->SetUI(message);
    // One removal is enough, since each call adds one bubble: with a maximum of 30, the 31st
    // pushes out the first. The lower bound of 1 keeps a zero or negative setting from removing
    // the bubble just added.
    if (bubbleCount() > std::max(maxMessenger, 1)) {
        GameObject& oldest = messengerContent->GetChild(0)->gameObject();
        oldest.transform().SetParent(nullptr);  // out of the list now; destroyed at the frame's end
        scene().Destroy(oldest);
    }
    // The rows know their heights only once laid out: size the list on the next frame.
    StartRoutine([](ChatPannelManager* self) -> Routine {
        // The panel is passed as a parameter because parameters are copied into the coroutine's
        // frame. A capture would live in the temporary lambda, which is gone when the routine
        // resumes.
        co_await NextFrame{};
        self->ResizeContent();
    }(this));
}

// Sets the list's height to the sum of its active rows and decides whether the view follows the
// newest message.
void ChatPannelManager::ResizeContent() {
    if (!contentRect || !messengerContent) return;
    float height = 0.f;
    for (const Transform* child : messengerContent->children())
        if (const RectTransform* row = child->gameObject().GetComponent<RectTransform>())
            if (child->gameObject().activeSelf()) height += row->size().y;
    bool nearNewest = true;
    if (messengerScroll) {
        // Measured before the height changes, because the new size would alter the distance.
        // Position 0 is the newest end. With content 1000 and viewport 400 the slack is 600:
        // position 0.25 is 150 away and follows, 0.5 is 300 away and stays. Content that fits has
        // slack 0 and follows.
        const float slack = std::max(0.f, messengerScroll->contentSize().y - messengerScroll->viewportSize().y);
        nearNewest = messengerScroll->verticalNormalizedPosition() * slack < 200.f;
    }
    contentRect->sizeDelta = {0.f, height};
    if (LayoutGroup* group = contentRect->GetComponent<VerticalLayoutGroup>()) group->Apply();
    // Someone reading older messages keeps their place; otherwise the newest stays in view.
    if (messengerScroll && nearNewest) messengerScroll->setVerticalNormalizedPosition(0.f);
}

void ChatPannelManager::ClearMessengerLists() {
    if (messengerContent) {
        // A copy, because detaching a row changes the child list being walked.
        const std::vector<Transform*> rows = messengerContent->children();
        for (Transform* row : rows) {
            // Detached at once, so bubbleCount is right before the rows are actually destroyed.
            row->SetParent(nullptr);
            scene().Destroy(row->gameObject());
        }
    }
    if (contentRect) contentRect->sizeDelta = {0.f, 0.f};
}

}  // namespace rl

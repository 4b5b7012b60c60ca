#pragma once
// A world and nation chat panel: a connection cover with a retry button, two channel tabs,
// the bubble list and the input field. It listens to ChatManager's events once opened.
#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace rl {

class Button;
class ChatTabButtonUI;
class GameObject;
class InputField;
class RectTransform;
class ScrollRect;
class Text;
class Transform;

class ChatPannelManager : public Component {
    RL_COMPONENT(ChatPannelManager)
public:
    static constexpr const char* kConnectingText = "Connecting to chat server...";
    static constexpr const char* kCantConnectText = "Can't connect to chat server, please try again!";

    GameObject* ConnectStatusPannel = nullptr;
    Text* ConnectStatusLabel = nullptr;
    GameObject* RetryButton = nullptr;
    ChatTabButtonUI* NationTabButton = nullptr;
    ChatTabButtonUI* WorldTabButton = nullptr;
    Transform* messengerContent = nullptr;
    ScrollRect* messengerScroll = nullptr;  // the list's scroll view, for keeping it at the newest
    int maxMessenger = 30;
    std::string MineBasicMessengerUI = "Interface/Chat Mine Messenger";
    std::string OcBasicMessengerUI = "Interface/Chat Oc Messenger";
    InputField* messengerInput = nullptr;
    GameObject* SendButton = nullptr;

    void RefreshUI();
    void OnRetryButton();
    void OnNationChannelButton();
    void OnWorldChannelButton();
    void OnSendButton();
    void ClearMessengerLists();
    void OnReceivedMessenger(const std::string& messenger);
    // As above, with the user id the server stamped on it: that, not what the record claims,
    // says whose message it is.
    void OnReceivedMessenger(const std::string& messenger, const std::string& sender);
    void OnSetChannel();

    int bubbleCount() const;

    void Awake() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("ConnectStatusPannel", ConnectStatusPannel);
        v("ConnectStatusLabel", ConnectStatusLabel);
        v("RetryButton", RetryButton);
        v("NationTabButton", NationTabButton);
        v("WorldTabButton", WorldTabButton);
        v("messengerContent", messengerContent);
        v("messengerScroll", messengerScroll);
        v("maxMessenger", maxMessenger);
        v("MineBasicMessengerUI", MineBasicMessengerUI);
        v("OcBasicMessengerUI", OcBasicMessengerUI);
        v("messengerInput", messengerInput);
        v("SendButton", SendButton);
    }

private:
    void ShowCover(const std::string& text, bool retry);
    void HideCover();
    void ResizeContent();

    RectTransform* contentRect = nullptr;
    // This panel's handlers on the manager's three events (a later panel's opening removes them).
    std::array<uint64_t, 3> listenerIds_{};
};

}  // namespace rl

#pragma once
// The world and nation chat: holds the chat client, keeps one channel subscribed, publishes
// the player's messages as BasicMessengerType JSON under a burst guard, and hands every
// received message to the chat panels. Chat belongs to the play menu: a connection that
// completes anywhere else is dropped at once.
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatChannel.h"
#include "chat/ChatSpamGuard.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/SceneInstance.h"
#include "platform/net/ChatClient.h"

namespace rl {

class ChatPannelManager;

class ChatManager : public Component, public ChatCallbacks, public SceneInstance<ChatManager> {
    RL_COMPONENT(ChatManager)
public:
    static constexpr const char* kWorldChannelName = "WORLD";

    std::vector<ChatPannelManager*> chatPannelManagers;
    std::unique_ptr<ChatClient> chatClient;
    bool isConnected = false;
    ChatChannel currentChatChannel = ChatChannel::World;
    Event<> Event_OnConnectedToServer, Event_OnDisconnectToServer, Event_OnSetChannel;
    ChatSpamGuard spamGuard;

    // Tests point new clients at their own links; the game leaves it empty (ENet).
    ChatClient::LinkFactory linkFactory;

    void Connect();
    void DisConnect();
    void SetChannelTo(ChatChannel channel);
    void SendMessenger(const std::string& text);

    const std::string& currentChannelName() const { return currentChannelName_; }
    // The nation channel's name: the label of the player's nation.
    static std::string NationChannelName();

    void Update() override;

    // ChatCallbacks
    void OnConnected() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnGetMessages(const std::string& channelName, const std::vector<std::string>& senders,
                       const std::vector<std::string>& messages) override;
    void OnUserSubscribed(const std::string& channel, const std::string& userId) override;
    void OnUserUnsubscribed(const std::string& channel, const std::string& userId) override;

    template <class V>
    void Fields(V& v) {
        v("chatPannelManagers", chatPannelManagers);
        v("MessengerLimitOnTime", spamGuard.MessengerLimitOnTime);
        v("CheckSpamTimes", spamGuard.CheckSpamTimes);
        v("WaitTimeToCountinueSendMessenger", spamGuard.WaitTimeToCountinueSendMessenger);
    }

private:
    void SubscribeCurrentChannel();
    void OpenTooManyBox();

    std::string currentChannelName_;
    std::vector<std::unique_ptr<ChatClient>> retired_;
};

}  // namespace rl

#pragma once
// The game's client of the chat service: connect with a user id, one channel at a time with
// its history, publish to it, and the notifications, all from the per-frame Service call.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/ChatCallbacks.h"
#include "platform/net/ChatLink.h"
#include "platform/net/RoomServiceSettingsSO.h"

namespace rl {

class ChatClient {
public:
    using LinkFactory = std::function<std::unique_ptr<ChatLink>(const ServerAddress&)>;
    enum class State { Disconnected, Connecting, Connected };

    // Without a factory, links go over ENet to revline-server.
    explicit ChatClient(ChatCallbacks* listener, LinkFactory factory = {});
    ~ChatClient();
    ChatClient(const ChatClient&) = delete;
    ChatClient& operator=(const ChatClient&) = delete;

    // Connects with the chat app id and version of the settings; false when already connecting
    // or connected, or when no server is configured.
    bool Connect(const RoomServiceSettingsSO& settings, const std::string& userId, const std::string& identityToken);
    bool ConnectTo(const ServerAddress& server, const RoomServiceSettingsSO& settings, const std::string& userId,
                   const std::string& identityToken);
    void Disconnect();
    void Service();

    bool Subscribe(const std::string& channel, int historyCount = -1);
    bool Unsubscribe(const std::vector<std::string>& channels);
    bool PublishMessage(const std::string& channel, const std::string& message);

    State state() const { return state_; }
    bool CanChat() const { return state_ == State::Connected; }
    const std::string& userId() const { return userId_; }
    // The channel whose messages are delivered; "" when none is.
    const std::string& subscribedChannel() const { return subscribed_; }

    int droppedCount() const { return dropped_; }
    int refusedCount() const { return refused_; }

private:
    void Handle(const ChatEvent& event);
    void End(DisconnectCause cause);

    ChatCallbacks* listener_;
    LinkFactory factory_;
    std::unique_ptr<ChatLink> link_;
    State state_ = State::Disconnected;
    std::string userId_, subscribed_, pendingSubscribe_;
    std::vector<DisconnectCause> pendingDisconnects_;
    int dropped_ = 0, refused_ = 0;
};

}  // namespace rl

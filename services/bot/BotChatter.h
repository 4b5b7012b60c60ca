/*
 * Keeps one chat session's identity, its client and the events it received together, so that a
 * caller can start it with Connect, keep the client serviced and read the public fields to learn
 * what happened.
 */
#pragma once
// One headless chat user of the bot and everything the chat service told it.
#include <memory>
#include <string>
#include <vector>

#include "platform/net/ChatClient.h"

namespace rl::bot {

struct ChatReceived {
    std::string channel, sender, text;
};

class BotChatter final : public ChatCallbacks {
public:
    BotChatter(ServerAddress server, std::string name, std::string localHost = {});
    bool Connect();
    ChatClient& client() { return client_; }
    const std::string& userId() const { return userId_; }

    // Both are false until the first outcome, so a wait for the connection tests both, then reads
    // connected to tell success from failure. A later drop clears connected and sets disconnected.
    bool connected = false, disconnected = false;
    DisconnectCause disconnectCause = DisconnectCause::None;
    std::vector<std::pair<std::string, bool>> subscriptions;  // channel, accepted
    std::vector<ChatReceived> received;
    int CountOf(const std::string& text) const;

    void OnConnected() override { connected = true; }
    void OnDisconnected(DisconnectCause cause) override;
    void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override;
    void OnGetMessages(const std::string& channel, const std::vector<std::string>& senders,
                       const std::vector<std::string>& messages) override;

private:
    ServerAddress server_;
    std::string userId_, token_;
    ChatClient client_;
};

}  // namespace rl::bot

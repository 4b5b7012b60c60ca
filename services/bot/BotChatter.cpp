/*
 * Runs one chat client under a bot's name and turns its callbacks into plain records a caller can
 * inspect. Connect only starts the attempt; what follows arrives through the On... handlers. Those
 * append to the subscription and message lists and never clear them, so CountOf counts over
 * everything still held.
 */
#include "BotChatter.h"

#include <algorithm>

#include "platform/net/IdentityToken.h"
#include "platform/net/Transports.h"
#include "platform/net/ProtocolChatLink.h"

namespace rl::bot {

// Part of a fresh token follows the name, so bots sharing a name still get different user ids. The
// token used to connect is generated separately.
BotChatter::BotChatter(ServerAddress server, std::string name, std::string localHost)
    : server_(std::move(server)),
      userId_(name + "-" + IdentityToken::Generate().substr(0, 12)),
      token_(IdentityToken::Generate()),
      client_(this, [localHost](const ServerAddress& to) -> std::unique_ptr<ChatLink> {
          return std::make_unique<ProtocolChatLink>(MakeTransport(to, localHost));
      }) {}

bool BotChatter::Connect() {
    // Without a local settings file the default-constructed settings are used.
    RoomServiceSettingsSO settings;
    if (auto asset = RoomServiceSettingsSO::GetLocalFile()) settings = *asset;
    return client_.ConnectTo(server_, settings, userId_, token_);
}

int BotChatter::CountOf(const std::string& text) const {
    return int(std::count_if(received.begin(), received.end(), [&](const ChatReceived& r) { return r.text == text; }));
}

void BotChatter::OnDisconnected(DisconnectCause cause) {
    connected = false;
    disconnected = true;
    disconnectCause = cause;
}

void BotChatter::OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) {
    // Stops at the shorter list: three channels with two results record two pairs.
    for (std::size_t i = 0; i < channels.size() && i < results.size(); ++i) subscriptions.emplace_back(channels[i], results[i]);
}

void BotChatter::OnGetMessages(const std::string& channel, const std::vector<std::string>& senders,
                               const std::vector<std::string>& messages) {
    for (std::size_t i = 0; i < senders.size() && i < messages.size(); ++i)
        received.push_back({channel, senders[i], messages[i]});
}

}  // namespace rl::bot

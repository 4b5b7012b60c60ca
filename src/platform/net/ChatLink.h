#pragma once
// What the chat client says to the chat service and hears back, in the client's own terms;
// a link carries it over a transport and the protocol (see RoomLink.h for the idea).
#include <string>
#include <variant>
#include <vector>

#include "platform/net/NetTypes.h"

namespace rl {

namespace chat_request {
struct Connect {
    std::string appId, appVersion, region, userId, identityToken;
};
struct Subscribe {
    std::string channel;
    int historyCount = -1;  // -1: as much as the channel keeps
};
struct Unsubscribe {
    std::vector<std::string> channels;
};
struct Publish {
    std::string channel, message;
};
struct Disconnect {};
}  // namespace chat_request

using ChatRequest = std::variant<chat_request::Connect, chat_request::Subscribe, chat_request::Unsubscribe,
                                 chat_request::Publish, chat_request::Disconnect>;

namespace chat_event {
struct Connected {
    std::string userId;  // what the server bound
};
struct Subscribed {
    std::string channel;
    bool ok = false;
};
struct Unsubscribed {
    std::string channel;
};
struct Messages {
    std::string channel;
    std::vector<std::string> senders, messages;
};
struct UserSubscribed {
    std::string channel, userId;
};
struct UserUnsubscribed {
    std::string channel, userId;
};
struct Refused {
    std::string request, cause;
};
struct Disconnected {
    DisconnectCause cause = DisconnectCause::None;
};
}  // namespace chat_event

using ChatEvent = std::variant<chat_event::Connected, chat_event::Subscribed, chat_event::Unsubscribed,
                               chat_event::Messages, chat_event::UserSubscribed, chat_event::UserUnsubscribed,
                               chat_event::Refused, chat_event::Disconnected>;

class ChatLink {
public:
    virtual ~ChatLink() = default;
    virtual void Open() = 0;
    virtual void Send(const ChatRequest& request) = 0;
    virtual void Poll(std::vector<ChatEvent>& out) = 0;
    virtual void Close() = 0;
};

}  // namespace rl

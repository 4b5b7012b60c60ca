#pragma once
// The chat service's notifications, delivered from inside ChatClient::Service on the main thread.
#include <string>
#include <vector>

#include "platform/net/NetTypes.h"

namespace rl {

class ChatCallbacks {
public:
    virtual ~ChatCallbacks() = default;
    virtual void OnConnected() {}
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
    virtual void OnSubscribed(const std::vector<std::string>& /*channels*/, const std::vector<bool>& /*results*/) {}
    virtual void OnUnsubscribed(const std::vector<std::string>& /*channels*/) {}
    // Messages of one channel in the order published: history first after a subscribe.
    virtual void OnGetMessages(const std::string& /*channelName*/, const std::vector<std::string>& /*senders*/,
                               const std::vector<std::string>& /*messages*/) {}
    virtual void OnUserSubscribed(const std::string& /*channel*/, const std::string& /*userId*/) {}
    virtual void OnUserUnsubscribed(const std::string& /*channel*/, const std::string& /*userId*/) {}
};

}  // namespace rl

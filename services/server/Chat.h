#pragma once
// The chat service: "WORLD" and the nation channels, one subscription per client, a bounded
// history per channel, every message to every subscriber once, stamped with the sender's id.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "server/Connections.h"
#include "server/Outbox.h"
#include "server/RoomRules.h"

namespace rl::server {

// Channels with more subscribers than this get no subscribed / unsubscribed notices.
inline constexpr std::size_t kMaxNoticeAudience = 64;

class Chat {
public:
    Chat(Outbox& out, const RoomRules& rules);

    void subscribe(Connection& c, const proto::ChatSubscribe& request);
    void unsubscribe(Connection& c, const proto::ChatUnsubscribe& request);
    void publish(Connection& c, const proto::ChatPublish& request);
    // The client is going: it leaves its channel without a notice to itself.
    void drop(Connection& c);

private:
    struct Channel {
        std::vector<std::pair<ConnId, std::string>> subscribers;  // connection, user id
        std::deque<proto::ChatLine> history;
    };
    void leave(Connection& c, bool tellClient);
    void tellOthers(const Channel& channel, ConnId except, const proto::Message& m);
    Outbox& out_;
    std::map<std::string, Channel> channels_;
};

}  // namespace rl::server

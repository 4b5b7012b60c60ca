#pragma once
// The chat service: "WORLD" and the nation channels, one subscription per client, a bounded
// history per channel, every message to every subscriber once, stamped with the sender's id.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "server/ChatBacklog.h"
#include "server/Connections.h"
#include "server/Outbox.h"
#include "server/RoomRules.h"

namespace rl::server {

// Channels with more subscribers than this get no subscribed / unsubscribed notices.
inline constexpr std::size_t kMaxNoticeAudience = 64;

class ClusterPort;

class Chat {
public:
    Chat(Outbox& out, const RoomRules& rules);
    // One node of many: published lines go to every node's subscribers through the cluster.
    void setCluster(ClusterPort* cluster) { cluster_ = cluster; }

    void subscribe(Connection& c, const proto::ChatSubscribe& request);
    void unsubscribe(Connection& c, const proto::ChatUnsubscribe& request);
    void publish(Connection& c, const proto::ChatPublish& request);
    // The client is going: it leaves its channel without a notice to itself.
    void drop(Connection& c);
    // A checked, stamped line for this node's subscribers and the channel's history.
    void deliver(const std::string& channel, proto::ChatLine line);
    // Replaces a channel's history (the cluster's copy after a reconnect).
    void setHistory(const std::string& channel, std::deque<proto::ChatLine> history);
    // Once a pass: waiting lines go out as their subscribers' connections have room.
    void pump() { backlog_.pump(); }
    const ChatBacklog& backlog() const { return backlog_; }
    bool hasChannel(const std::string& channel) const { return channels_.count(channel) != 0; }
    template <class F> void forEachChannel(F f) const {
        for (const auto& [name, channel] : channels_) f(name);
    }

private:
    struct Subscriber {
        ConnId conn;
        std::string userId;
        bool batches;  // reads ChatMessages
    };
    struct Channel {
        std::vector<Subscriber> subscribers;
        std::deque<proto::ChatLine> history;
    };
    void leave(Connection& c, bool tellClient);
    void tellOthers(const Channel& channel, ConnId except, const proto::Message& m);
    Outbox& out_;
    ClusterPort* cluster_ = nullptr;
    std::map<std::string, Channel> channels_;
    ChatBacklog backlog_;
};

}  // namespace rl::server

/*
 * Moves clients in and out of chat channels, and takes each published line through checks and
 * stamping to the channel's history and subscribers. A connection's chatChannel and the channel's
 * subscriber list describe the same membership, so subscribe and leave change both. With a
 * cluster, publish hands the line over and stops if it is accepted; otherwise deliver runs
 * directly. On a paced transport the lines wait in the backlog until pump, which is why leaving
 * has to flush them first.
 */
#include "server/Chat.h"

#include <algorithm>

#include "server/ClusterPort.h"
#include "server/Stamp.h"

namespace rl::server {

using proto::Cause;
using proto::Kind;

// Channels are created only here and none is erased, so a connection can keep a pointer to a
// channel's map key.
Chat::Chat(Outbox& out, const RoomRules& rules) : out_(out), backlog_(out) {
    for (const std::string& name : rules.chatChannels) channels_[name];
}

void Chat::tellOthers(const Channel& channel, ConnId except, const proto::Message& m) {
    // Every arrival told to everyone is quadratic: in a crowded channel each subscribe would cost
    // a message per subscriber. Small channels get the notices, busy ones do not.
    if (channel.subscribers.size() > kMaxNoticeAudience) return;
    // Encoded once, and the same bytes go to each recipient.
    const auto bytes = proto::Encode(m);
    for (const Subscriber& s : channel.subscribers)
        if (s.conn != except) out_.sendBytes(s.conn, proto::Channel::Reliable, bytes);
}

void Chat::subscribe(Connection& c, const proto::ChatSubscribe& request) {
    auto it = channels_.find(request.channel);
    // Denied before anything changes, so a client asking for an unknown channel keeps its present
    // subscription.
    if (it == channels_.end()) return out_.deny(c.id, Kind::ChatSubscribe, Cause::UnknownChannel);
    if (c.chatChannel && *c.chatChannel == request.channel) leave(c, false);  // subscribing again re-sends the history
    else if (c.chatChannel) leave(c, true);

    Channel& channel = it->second;
    channel.subscribers.push_back({c.id, c.userId, c.protocolVersion >= proto::kChatBatchVersion});
    c.chatChannel = &it->first;
    proto::ChatSubscribed reply{request.channel, {}};
    const std::size_t n = std::min<std::size_t>({request.historyCount, channel.history.size(), proto::kMaxChatHistory});
    reply.history.assign(channel.history.end() - static_cast<std::ptrdiff_t>(n), channel.history.end());
    out_.send(c.id, reply);
    tellOthers(channel, c.id, proto::ChatUserSubscribed{request.channel, c.userId});
}

void Chat::unsubscribe(Connection& c, const proto::ChatUnsubscribe& request) {
    // The game unsubscribes from "" before its first subscription; that is not worth an answer.
    if (!c.chatChannel || *c.chatChannel != request.channel) return;
    leave(c, true);
}

void Chat::leave(Connection& c, bool tellClient) {
    if (!c.chatChannel) return;
    auto it = channels_.find(*c.chatChannel);
    if (it == channels_.end()) return;
    Channel& channel = it->second;
    std::erase_if(channel.subscribers, [&c](const Subscriber& s) { return s.conn == c.id; });
    // Lines still waiting for it were published while it listened: they go before the notice.
    backlog_.flush(c.id);
    if (tellClient) out_.send(c.id, proto::ChatUnsubscribed{*c.chatChannel});
    tellOthers(channel, c.id, proto::ChatUserUnsubscribed{*c.chatChannel, c.userId});
    // Cleared last, because the notices above read the channel name through this pointer.
    c.chatChannel = nullptr;
}

void Chat::drop(Connection& c) {
    // Must come before leave, whose flush would otherwise send the waiting lines to a connection
    // that is going.
    backlog_.forget(c.id);
    if (c.chatChannel) leave(c, false);
}

void Chat::publish(Connection& c, const proto::ChatPublish& request) {
    auto it = channels_.find(request.channel);
    if (it == channels_.end()) return out_.deny(c.id, Kind::ChatPublish, Cause::UnknownChannel);
    if (!c.chatChannel || *c.chatChannel != request.channel) return out_.deny(c.id, Kind::ChatPublish, Cause::NotSubscribed);
    proto::ChatLine line{c.userId, StampAuthValues(request.text, c.userId)};
    // Measured after stamping, since the stamped text is what gets stored and sent.
    if (line.text.size() > proto::kMaxChatTextBytes) return out_.deny(c.id, Kind::ChatPublish, Cause::BadArguments);
    if (cluster_ && cluster_->publishChat(request.channel, line)) return;
    deliver(request.channel, std::move(line));
}

void Chat::deliver(const std::string& channelName, proto::ChatLine line) {
    auto it = channels_.find(channelName);
    if (it == channels_.end()) return;
    Channel& channel = it->second;
    channel.history.push_back(line);
    // One removal is enough: lines arrive singly and setHistory trims to the same cap.
    if (channel.history.size() > proto::kMaxChatHistory) channel.history.pop_front();
    // The post encodes the line once, and all the subscribers' queues share it.
    auto post = std::make_shared<const ChatPost>(channelName, std::move(line));
    if (!out_.paced()) {
        for (const Subscriber& s : channel.subscribers) out_.relay(s.conn, proto::Channel::Reliable, post->single);
        return;
    }
    for (const Subscriber& s : channel.subscribers) backlog_.push(s.conn, s.batches, post);
}

void Chat::setHistory(const std::string& channelName, std::deque<proto::ChatLine> history) {
    auto it = channels_.find(channelName);
    if (it == channels_.end()) return;
    while (history.size() > proto::kMaxChatHistory) history.pop_front();
    // Trimmed from the front, so the newest lines stay. Current subscribers are sent nothing.
    it->second.history = std::move(history);
}

}  // namespace rl::server

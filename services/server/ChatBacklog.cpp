#include "server/ChatBacklog.h"

#include <algorithm>

#include "protocol/Codec.h"
#include "protocol/Limits.h"
#include "protocol/Wire.h"

namespace rl::server {
namespace {

// Kind, then the channel as a u16 length and its bytes: what every ChatMessage and ChatMessages
// of a channel starts with.
std::size_t ChannelPrefixBytes(const std::string& channel) { return 1 + 2 + channel.size(); }

}  // namespace

ChatPost::ChatPost(std::string channelName, proto::ChatLine chatLine)
    : channel(std::move(channelName)), line(std::move(chatLine)) {
    single = proto::Encode(proto::ChatMessage{channel, line});
    lineBytes = single.size() - ChannelPrefixBytes(channel);
}

void ChatBacklog::push(ConnId conn, bool batches, ChatPostRef post) {
    Queue& q = queues_[conn];
    q.batches = batches;
    q.lines.push_back(std::move(post));
    // A burst longer than the cap within one pass goes out now to whoever has room; only a
    // subscriber that has none loses lines.
    if (q.lines.size() > kMaxChatBacklog) drain(conn, q, out_.room(conn));
    if (q.lines.size() > kMaxChatBacklog) {
        q.lines.pop_front();
        ++dropped_;
        ++out_.stats().droppedByKind["ChatMessage:backlog"];
    }
    if (!q.listed) {
        q.listed = true;
        order_.push_back(conn);
    }
}

std::size_t ChatBacklog::pack(const Queue& q, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    const ChatPost& first = *q.lines.front();
    const std::size_t prefix = ChannelPrefixBytes(first.channel);
    std::size_t n = 1, size = prefix + 2 + first.lineBytes;
    if (q.batches) {
        while (n < q.lines.size() && n < proto::kMaxChatBatch) {
            const ChatPost& next = *q.lines[n];
            if (next.channel != first.channel || size + next.lineBytes > limit) break;
            size += next.lineBytes;
            ++n;
        }
    }
    if (n == 1) {
        bytes = first.single;
        return 1;
    }
    // The batch's bytes are the lines' own bytes behind one header: no line is encoded again.
    proto::WireWriter header;
    header.u8(static_cast<std::uint8_t>(proto::Kind::ChatMessages));
    header.str(first.channel);
    header.u16(static_cast<std::uint16_t>(n));
    bytes = header.take();
    bytes.reserve(size);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& single = q.lines[i]->single;
        bytes.insert(bytes.end(), single.begin() + static_cast<std::ptrdiff_t>(prefix), single.end());
    }
    return n;
}

std::size_t ChatBacklog::drain(ConnId conn, Queue& q, std::size_t room) {
    std::size_t sent = 0;
    std::vector<std::uint8_t> bytes;
    while (!q.lines.empty()) {
        const std::size_t n = pack(q, std::min(kChatBatchBytes, room - sent), bytes);
        if (bytes.size() > room - sent) break;
        out_.relay(conn, proto::Channel::Reliable, bytes);
        sent += bytes.size();
        q.lines.erase(q.lines.begin(), q.lines.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return sent;
}

void ChatBacklog::pump() {
    behind_ = false;
    if (order_.empty()) return;
    std::size_t budget = kChatPassBytes;
    const std::size_t count = order_.size();
    std::size_t served = 0;
    for (; served < count && budget > 0; ++served) {
        const ConnId conn = order_[(next_ + served) % count];
        auto it = queues_.find(conn);
        if (it == queues_.end()) continue;
        budget -= drain(conn, it->second, std::min(budget, out_.room(conn)));
    }
    behind_ = served < count;
    // The next pass starts with whoever this one did not reach.
    const std::size_t resume = (next_ + served) % count;
    std::vector<ConnId> still;
    still.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ConnId conn = order_[(resume + i) % count];
        auto it = queues_.find(conn);
        if (it == queues_.end()) continue;
        if (it->second.lines.empty()) queues_.erase(it);
        else still.push_back(conn);
    }
    order_ = std::move(still);
    next_ = 0;
}

void ChatBacklog::flush(ConnId conn) {
    auto it = queues_.find(conn);
    if (it == queues_.end()) return;
    drain(conn, it->second, static_cast<std::size_t>(-1));
    // Left listed; the next pass drops the empty queue.
}

void ChatBacklog::forget(ConnId conn) {
    auto it = queues_.find(conn);
    if (it != queues_.end()) it->second.lines.clear();
}

std::size_t ChatBacklog::waiting(ConnId conn) const {
    auto it = queues_.find(conn);
    return it == queues_.end() ? 0 : it->second.lines.size();
}

}  // namespace rl::server

#pragma once
// Chat lines waiting for their subscribers. A line published to a thousand subscribers is a
// thousand reliable packets; handed to the socket at once they overflow its buffers and the
// retransmissions take longer than the chat itself. So on a paced transport each subscriber's
// lines wait here and go out as its connection has room, several to a packet for clients that
// read batches. A subscriber that does not keep up loses its oldest lines, never the server's
// memory.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/Messages.h"
#include "server/Outbox.h"

namespace rl::server {

// Lines one subscriber may have waiting; past this the oldest go.
inline constexpr std::size_t kMaxChatBacklog = 256;
// A batch fills one datagram and stays one ENet packet: the MTU of 1392 less the datagram's
// header (4), the reliable command's (6) and room for the acknowledgements ENet puts in front
// (four of 8). Every datagram costs the sender a system call, whatever it carries, so a fan-out
// costs what its count of datagrams does.
inline constexpr std::size_t kChatBatchBytes = 1350;
// What the waiting lines may hand the transport in one pass, over all subscribers, so a chat
// burst cannot hold up the rider streams behind it.
inline constexpr std::size_t kChatPassBytes = 1024 * 1024;

// One published line, shared by every subscriber's queue.
struct ChatPost {
    ChatPost(std::string channelName, proto::ChatLine chatLine);
    std::string channel;
    proto::ChatLine line;
    std::vector<std::uint8_t> single;  // the line as one ChatMessage
    std::size_t lineBytes = 0;         // the line's share of a ChatMessages batch
};
using ChatPostRef = std::shared_ptr<const ChatPost>;

class ChatBacklog {
public:
    explicit ChatBacklog(Outbox& out) : out_(out) {}

    // Queues a line for a subscriber; batches: the client reads ChatMessages.
    void push(ConnId conn, bool batches, ChatPostRef post);
    // Hands every waiting subscriber what its connection has room for, oldest lines first.
    void pump();
    // Sends all of a subscriber's waiting lines now, room or not (bounded by the backlog cap),
    // so they arrive before what is said to it next.
    void flush(ConnId conn);
    // The connection is gone: its lines with it.
    void forget(ConnId conn);
    std::size_t waiting(ConnId conn) const;
    // The last pass ran out of its budget before every waiting subscriber had its turn: the next
    // one is due at once, not when the sockets next wake the loop.
    bool behind() const { return behind_; }
    std::uint64_t droppedLines() const { return dropped_; }

private:
    struct Queue {
        std::deque<ChatPostRef> lines;
        bool batches = false;
        bool listed = false;  // in order_
    };
    // Sends from the front of q while it fits in room; returns the bytes sent.
    std::size_t drain(ConnId conn, Queue& q, std::size_t room);
    // The next packet from the front of q, as many lines as fit in limit (one at least): how
    // many lines, and the bytes.
    std::size_t pack(const Queue& q, std::size_t limit, std::vector<std::uint8_t>& bytes);

    Outbox& out_;
    std::unordered_map<ConnId, Queue> queues_;
    std::vector<ConnId> order_;  // subscribers with lines waiting, served in turn
    std::size_t next_ = 0;       // where the next pass starts in order_
    bool behind_ = false;
    std::uint64_t dropped_ = 0;
};

}  // namespace rl::server

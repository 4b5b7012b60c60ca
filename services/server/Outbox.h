#pragma once
// Encodes messages once and hands the bytes to the transport, counting what goes out.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "protocol/Codec.h"
#include "server/Stats.h"
#include "server/Transport.h"

namespace rl::server {

class Outbox {
public:
    Outbox(Transport& transport, Stats& stats) : transport_(transport), stats_(stats) {}

    void send(ConnId conn, const proto::Message& m) { sendBytes(conn, proto::ChannelOf(m), proto::Encode(m)); }
    void sendBytes(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) {
        transport_.send(conn, channel, bytes);
    }
    // A client's message passed on to another client.
    void relay(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) {
        ++stats_.messagesRelayed;
        transport_.send(conn, channel, bytes);
    }
    void deny(ConnId conn, proto::Kind request, proto::Cause cause) {
        refused(conn, request, cause);
        send(conn, proto::Denied{request, cause});
    }
    // Counts and logs a refused request; the caller sends the answer.
    void refused(ConnId conn, proto::Kind request, proto::Cause cause) {
        ++stats_.deniedByCause[std::string(proto::CauseName(cause))];
        if (log_)
            log_("refused #" + std::to_string(conn) + " " + std::string(proto::KindName(request)) + ": " +
                 std::string(proto::CauseName(cause)));
    }
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    // A refusal that gets no answer (unreliable streams).
    void drop(proto::Kind kind, proto::Cause cause) {
        ++stats_.deniedByCause[std::string(proto::CauseName(cause))];
        ++stats_.droppedByKind[std::string(proto::KindName(kind))];
    }
    void disconnect(ConnId conn, proto::Cause cause) { transport_.disconnect(conn, cause); }
    bool paced() const { return transport_.paced(); }
    std::size_t room(ConnId conn) const { return transport_.room(conn); }
    Stats& stats() { return stats_; }

private:
    Transport& transport_;
    Stats& stats_;
    std::function<void(const std::string&)> log_;
};

}  // namespace rl::server

#pragma once
// One connection speaking the wire protocol over a byte transport: messages are encoded on
// the way out (held back until the transport is connected) and decoded on the way in, and
// the end of the connection is reported with the server's cause.
#include <functional>
#include <memory>
#include <vector>

#include "platform/net/ByteTransport.h"
#include "platform/net/NetTypes.h"
#include "protocol/Messages.h"

namespace rl {

class ProtocolConnection {
public:
    explicit ProtocolConnection(std::unique_ptr<ByteTransport> transport);
    ~ProtocolConnection();
    ProtocolConnection(const ProtocolConnection&) = delete;
    ProtocolConnection& operator=(const ProtocolConnection&) = delete;

    // False when the transport cannot even start; the end is then reported by the next Poll.
    bool Open();
    void Send(const proto::Message& message);
    // Calls `onMessage` for each message that arrived, in order; once the connection is over,
    // `ended` holds why and nothing more arrives.
    void Poll(const std::function<void(const proto::Message&)>& onMessage);
    void Flush();
    void Close();

    bool ended() const { return ended_; }
    DisconnectCause endCause() const { return endCause_; }
    int malformedCount() const { return malformed_; }
    double RoundTripSeconds() const { return transport_ ? transport_->RoundTripSeconds() : 0.0; }

    static DisconnectCause CauseOf(proto::Cause cause);

private:
    void End(DisconnectCause cause);

    std::unique_ptr<ByteTransport> transport_;
    std::vector<std::vector<uint8_t>> heldBack_;  // sent before the transport connected (reliable only)
    std::vector<TransportEvent> events_;
    bool connected_ = false, ended_ = false;
    DisconnectCause endCause_ = DisconnectCause::None;
    proto::Cause goodbye_ = proto::Cause::None;
    bool saidGoodbye_ = false;
    int malformed_ = 0;
};

}  // namespace rl

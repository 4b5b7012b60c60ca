/*
 * Carries protocol messages over a byte transport and follows the connection from start to end.
 * Callers Open it and then Poll regularly: only Poll notices that the transport has connected,
 * delivers messages and learns of a disconnect. Reliable messages sent earlier wait in heldBack_
 * until then. The end is final: Send, Flush and Poll do nothing afterwards, and connecting again
 * takes a new object.
 */
#include "platform/net/ProtocolConnection.h"

#include "platform/core/Log.h"
#include "protocol/Codec.h"

namespace rl {

ProtocolConnection::ProtocolConnection(std::unique_ptr<ByteTransport> transport) : transport_(std::move(transport)) {}

ProtocolConnection::~ProtocolConnection() { Close(); }

bool ProtocolConnection::Open() {
    if (!transport_ || !transport_->Connect()) {
        // A missing transport counts as a failed connect too; the owner learns of it from ended().
        End(DisconnectCause::ConnectFailed);
        return false;
    }
    return true;
}

void ProtocolConnection::Send(const proto::Message& message) {
    if (ended_ || !transport_) return;
    std::vector<uint8_t> bytes = proto::Encode(message);
    const bool reliable = proto::ChannelOf(message) == proto::Channel::Reliable;
    if (!connected_) {
        // A state stream from before the handshake is stale by the time it could go.
        if (reliable) heldBack_.push_back(std::move(bytes));
        return;
    }
    transport_->Send(bytes, reliable ? Delivery::Reliable : Delivery::UnreliableSequenced);
}

DisconnectCause ProtocolConnection::CauseOf(proto::Cause cause) {
    switch (cause) {
        case proto::Cause::None:
        // A goodbye that gives no reason of the server's is told as a lost connection.
        case proto::Cause::ClientLeft: return DisconnectCause::ConnectionLost;
        case proto::Cause::ProtocolVersion: return DisconnectCause::ProtocolVersion;
        case proto::Cause::ApplicationId: return DisconnectCause::InvalidAppId;
        case proto::Cause::ServerFull: return DisconnectCause::MaxCcuReached;
        case proto::Cause::IdentityTaken: return DisconnectCause::IdentityTaken;
        case proto::Cause::Malformed: return DisconnectCause::Malformed;
        case proto::Cause::Flooding: return DisconnectCause::Flooding;
        case proto::Cause::AddressLimit: return DisconnectCause::AddressLimit;
        case proto::Cause::Shutdown: return DisconnectCause::ServerShutdown;
        // A cause without a case of its own counts as a refusal.
        default: return DisconnectCause::Refused;
    }
}

void ProtocolConnection::Poll(const std::function<void(const proto::Message&)>& onMessage) {
    if (ended_ || !transport_) return;
    // The vector is kept between polls to reuse its memory.
    events_.clear();
    transport_->Poll(events_);
    for (TransportEvent& e : events_) {
        switch (e.kind) {
            case TransportEvent::Kind::Connected:
                connected_ = true;
                // Goes out in the order it was sent, ahead of anything sent from now on, so a
                // Hello sent first stays first.
                for (const auto& bytes : heldBack_) transport_->Send(bytes, Delivery::Reliable);
                heldBack_.clear();
                break;
            case TransportEvent::Kind::Received: {
                proto::DecodeError error = proto::DecodeError::None;
                auto message = proto::Decode(e.bytes, &error);
                // A message that decodes but is of a client's kind is dropped like an unreadable
                // one.
                if (!message || proto::IsClientKind(proto::KindOf(*message))) {
                    // Told a few times, then only counted: a broken server must not fill the log.
                    if (++malformed_ <= 5)
                        Log::Error(std::string("online: a message from the server could not be read (") +
                               (message ? "a client's kind" : proto::DecodeErrorName(error)) + "); dropped");
                    break;
                }
                if (const auto* bye = std::get_if<proto::Goodbye>(&*message)) {
                    // Only remembered here; the end is reported when the transport's Disconnected
                    // event follows.
                    goodbye_ = bye->cause;
                    saidGoodbye_ = true;
                    break;
                }
                onMessage(*message);
                // The callback may have called Close, which releases the transport; the rest of
                // the batch is then not delivered.
                if (ended_) return;
                break;
            }
            case TransportEvent::Kind::Disconnected: {
                // The server's goodbye wins. Without one, a transport that never connected gives
                // ConnectFailed, a known non-zero reason is translated, and whatever is left stays
                // ConnectionLost.
                DisconnectCause cause = DisconnectCause::ConnectionLost;
                if (saidGoodbye_) cause = CauseOf(goodbye_);
                else if (!connected_) cause = DisconnectCause::ConnectFailed;
                else if (proto::IsKnownCause(static_cast<uint8_t>(e.reason)) && e.reason != 0)
                    cause = CauseOf(static_cast<proto::Cause>(e.reason));
                End(cause);
                return;
            }
        }
    }
}

void ProtocolConnection::End(DisconnectCause cause) {
    // The first cause stands.
    if (ended_) return;
    ended_ = true;
    endCause_ = cause;
    heldBack_.clear();
}

void ProtocolConnection::Flush() {
    if (transport_ && !ended_) transport_->Flush();
}

void ProtocolConnection::Close() {
    // After End only the transport is left to release. Closing a live connection leaves endCause_
    // at None. A second call, such as the destructor's, changes nothing.
    if (transport_ && !ended_) transport_->Disconnect();
    ended_ = true;
    transport_.reset();
}

}  // namespace rl

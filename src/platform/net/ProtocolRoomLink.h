#pragma once
// The room link over the wire protocol: requests become messages, messages become events.
#include <functional>
#include <memory>
#include <optional>

#include "platform/net/ProtocolConnection.h"
#include "platform/net/RoomLink.h"

namespace rl {

class ProtocolRoomLink final : public RoomLink {
public:
    // Opens a transport to another node when a join is redirected there.
    using TransportFactory = std::function<std::unique_ptr<ByteTransport>(const ServerAddress&)>;

    // Without a factory a redirect ends the join as busy.
    explicit ProtocolRoomLink(std::unique_ptr<ByteTransport> transport, TransportFactory redirects = {});

    void Open() override;
    void Send(const RoomRequest& request) override;
    void Poll(std::vector<RoomEvent>& out) override;
    void Flush() override;
    void Close() override;
    double RoundTripSeconds() const override { return connection_->RoundTripSeconds(); }

    // Also used by the bot, which speaks the protocol itself for what an honest client never says.
    ProtocolConnection& connection() { return *connection_; }

private:
    void Translate(const proto::Message& message, std::vector<RoomEvent>& out);
    // Moves to the node a join was redirected to: connect, say the same Hello, join with the ticket.
    void FollowRedirect(std::vector<RoomEvent>& out);
    std::unique_ptr<ProtocolConnection> connection_;
    TransportFactory redirects_;
    std::optional<room_request::Connect> hello_;
    std::optional<proto::JoinRedirect> redirect_;  // taken after the poll that brought it
    bool followedRedirect_ = false;                // one hop per join: nodes never bounce us on
    bool quietWelcome_ = false;                    // the new node's Welcome is no news to the game
    bool reportedEnd_ = false;
};

// Conversions between the protocol's records and the client's.
proto::Pose ToPose(Vec3 position, Quat rotation);
Vec3 PositionOf(const proto::Pose& pose);
Quat RotationOf(const proto::Pose& pose);
RoomErrorCode RoomErrorOf(proto::Cause cause);

}  // namespace rl

#pragma once
// The room link over the wire protocol: requests become messages, messages become events.
#include <memory>

#include "platform/net/ProtocolConnection.h"
#include "platform/net/RoomLink.h"

namespace rl {

class ProtocolRoomLink final : public RoomLink {
public:
    explicit ProtocolRoomLink(std::unique_ptr<ByteTransport> transport);

    void Open() override;
    void Send(const RoomRequest& request) override;
    void Poll(std::vector<RoomEvent>& out) override;
    void Flush() override;
    void Close() override;

    // Also used by the bot, which speaks the protocol itself for what an honest client never says.
    ProtocolConnection& connection() { return connection_; }

private:
    void Translate(const proto::Message& message, std::vector<RoomEvent>& out);
    ProtocolConnection connection_;
    bool reportedEnd_ = false;
};

// Conversions between the protocol's records and the client's.
proto::Pose ToPose(Vec3 position, Quat rotation);
Vec3 PositionOf(const proto::Pose& pose);
Quat RotationOf(const proto::Pose& pose);
RoomErrorCode RoomErrorOf(proto::Cause cause);

}  // namespace rl

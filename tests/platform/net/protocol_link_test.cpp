// The protocol links over a transport the test plays: what waits for the connection, what
// happens to bytes from the server that do not decode, and how the end is reported.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/net/ProtocolRoomLink.h"
#include "protocol/Codec.h"

namespace rl {
namespace {

struct Wire {
    bool connectStarted = false, disconnected = false;
    std::vector<std::pair<std::vector<uint8_t>, Delivery>> sent;
    std::vector<TransportEvent> incoming;
};

class PlayedTransport final : public ByteTransport {
public:
    explicit PlayedTransport(Wire& wire) : wire_(wire) {}
    bool Connect() override { return wire_.connectStarted = true; }
    void Send(std::span<const uint8_t> bytes, Delivery d) override { wire_.sent.push_back({{bytes.begin(), bytes.end()}, d}); }
    void Poll(std::vector<TransportEvent>& out) override {
        for (auto& e : wire_.incoming) out.push_back(std::move(e));
        wire_.incoming.clear();
    }
    void Flush() override {}
    void Disconnect() override { wire_.disconnected = true; }

private:
    Wire& wire_;
};

TransportEvent Received(const proto::Message& m) { return {TransportEvent::Kind::Received, proto::Encode(m), 0}; }

class ProtocolLink : public ::testing::Test {
protected:
    Wire wire;
    ProtocolRoomLink link{std::make_unique<PlayedTransport>(wire)};
    std::vector<RoomEvent> events;
};

TEST_F(ProtocolLink, RequestsWaitForTheConnectionAndStaleStreamsAreNotKept) {
    link.Open();
    link.Send(room_request::Connect{"revline", "1.0", "local", "u", "token"});
    link.Send(room_request::Stream{1001, {1.f}});
    EXPECT_TRUE(wire.sent.empty());
    wire.incoming.push_back({TransportEvent::Kind::Connected, {}, 0});
    link.Poll(events);
    ASSERT_EQ(wire.sent.size(), 1u);
    const auto hello = proto::Decode(wire.sent[0].first);
    ASSERT_TRUE(hello && std::holds_alternative<proto::Hello>(*hello));
    EXPECT_EQ(std::get<proto::Hello>(*hello).userId, "u");

    link.Send(room_request::Stream{1001, {1.f}});
    ASSERT_EQ(wire.sent.size(), 2u);
    EXPECT_EQ(wire.sent[1].second, Delivery::UnreliableSequenced);
}

TEST_F(ProtocolLink, BytesThatDoNotDecodeAreDroppedAndTheRestGoesOn) {
    LogCapture log;
    link.Open();
    wire.incoming.push_back({TransportEvent::Kind::Connected, {}, 0});
    wire.incoming.push_back({TransportEvent::Kind::Received, {0xff, 0x00, 0x13}, 0});
    wire.incoming.push_back(Received(proto::JoinLobby{}));  // a client's kind from the server
    wire.incoming.push_back(Received(proto::Welcome{"u", 3, 1}));
    link.Poll(events);
    EXPECT_EQ(link.connection().malformedCount(), 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<room_event::ConnectedToMaster>(events[0]));
    EXPECT_EQ(std::get<room_event::Counts>(events[1]).playersOnline, 3);
    EXPECT_TRUE(log.contains("could not be read"));
}

TEST_F(ProtocolLink, TheEndCarriesTheServersCause) {
    const struct {
        bool connected;
        std::optional<proto::Cause> goodbye;
        uint32_t enetReason;
        DisconnectCause expected;
    } cases[] = {
        {true, proto::Cause::Shutdown, 9, DisconnectCause::ServerShutdown},
        {true, proto::Cause::Flooding, 7, DisconnectCause::Flooding},
        {true, std::nullopt, uint32_t(proto::Cause::Malformed), DisconnectCause::Malformed},
        {true, std::nullopt, 0, DisconnectCause::ConnectionLost},
        {false, std::nullopt, 0, DisconnectCause::ConnectFailed},
        {true, proto::Cause::ProtocolVersion, 1, DisconnectCause::ProtocolVersion},
    };
    for (const auto& c : cases) {
        Wire w;
        ProtocolRoomLink l{std::make_unique<PlayedTransport>(w)};
        l.Open();
        if (c.connected) w.incoming.push_back({TransportEvent::Kind::Connected, {}, 0});
        if (c.goodbye) w.incoming.push_back(Received(proto::Goodbye{*c.goodbye}));
        w.incoming.push_back({TransportEvent::Kind::Disconnected, {}, c.enetReason});
        std::vector<RoomEvent> out;
        l.Poll(out);
        l.Poll(out);  // the end is reported once
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(std::get<room_event::Disconnected>(out[0]).cause, c.expected) << DisconnectCauseName(c.expected);
    }
}

TEST_F(ProtocolLink, PosesKeepTheirRotationThroughTheWire) {
    const Quat q = glm::normalize(Quat(0.9f, 0.1f, -0.3f, 0.2f));  // w first
    const proto::Pose pose = ToPose(Vec3(1.f, 2.f, 3.f), q);
    EXPECT_EQ(pose.rotation[3], q.w);
    EXPECT_EQ(RotationOf(pose), q);
    EXPECT_EQ(PositionOf(pose), Vec3(1.f, 2.f, 3.f));
}

}  // namespace
}  // namespace rl

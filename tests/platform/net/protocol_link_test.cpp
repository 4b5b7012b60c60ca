// The protocol links over a transport the test plays: what waits for the connection, what
// happens to bytes from the server that do not decode, and how the end is reported.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/net/ProtocolChatLink.h"
#include "platform/net/ProtocolRoomLink.h"
#include "protocol/Codec.h"

namespace rl {
namespace {

// The test's side of a PlayedTransport. The link takes ownership of the transport, so the test
// keeps hold of this record instead: it fills `incoming` to play the server, and reads `sent` and
// the flags to see what the link did. The transport only refers to it, so a Wire must outlive the
// link built on it.
struct Wire {
    bool connectStarted = false, disconnected = false;
    std::vector<std::pair<std::vector<uint8_t>, Delivery>> sent;
    std::vector<TransportEvent> incoming;
};

class PlayedTransport final : public ByteTransport {
public:
    explicit PlayedTransport(Wire& wire) : wire_(wire) {}
    // The assignment is also the return value, so starting succeeds here. The connection counts as
    // made only when a test queues a Connected event.
    bool Connect() override { return wire_.connectStarted = true; }
    // Copies the bytes, because the span only borrows the caller's buffer and the tests decode
    // them later.
    void Send(std::span<const uint8_t> bytes, Delivery d) override { wire_.sent.push_back({{bytes.begin(), bytes.end()}, d}); }
    // Hands over everything queued, in the order it was pushed, so a whole conversation can be set
    // up before one Poll. The clear makes each event arrive once; without it the next Poll would
    // deliver moved-from leftovers.
    void Poll(std::vector<TransportEvent>& out) override {
        for (auto& e : wire_.incoming) out.push_back(std::move(e));
        wire_.incoming.clear();
    }
    void Flush() override {}
    void Disconnect() override { wire_.disconnected = true; }

private:
    Wire& wire_;
};

// Goes through the real encoder, so the link has to decode the message as it would any packet. The
// last field is the disconnect reason, which only the Disconnected events further down fill with
// other values.
TransportEvent Received(const proto::Message& m) { return {TransportEvent::Kind::Received, proto::Encode(m), 0}; }

class ProtocolLink : public ::testing::Test {
protected:
    // Declared before the link, so that it is destroyed after the link and its transport.
    Wire wire;
    ProtocolRoomLink link{std::make_unique<PlayedTransport>(wire)};
    std::vector<RoomEvent> events;
};

TEST_F(ProtocolLink, RequestsWaitForTheConnectionAndStaleStreamsAreNotKept) {
    link.Open();
    link.Send(room_request::Connect{"revline", "1.0", "local", "u", "token"});
    // Sent before there is a connection, this stream is dropped instead of queued: after Connected
    // the wire holds one packet, the Hello made from the Connect request.
    link.Send(room_request::Stream{1001, {1.f}});
    EXPECT_TRUE(wire.sent.empty());
    wire.incoming.push_back({TransportEvent::Kind::Connected, {}, 0});
    link.Poll(events);
    ASSERT_EQ(wire.sent.size(), 1u);
    const auto hello = proto::Decode(wire.sent[0].first);
    ASSERT_TRUE(hello && std::holds_alternative<proto::Hello>(*hello));
    EXPECT_EQ(std::get<proto::Hello>(*hello).userId, "u");

    // The same stream once connected is on the wire when Send returns, with no Poll in between.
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
    // Queued behind the two bad packets, to show that neither of them stops the Poll. Both
    // expected events come from this message, since a bare Connected event produces none.
    wire.incoming.push_back(Received(proto::Welcome{"u", 3, 1}));
    link.Poll(events);
    // Two different failures count alike: bytes that decode to nothing, and a message that decodes
    // but is of a kind the link does not take from a server.
    EXPECT_EQ(link.connection().malformedCount(), 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<room_event::ConnectedToMaster>(events[0]));
    EXPECT_EQ(std::get<room_event::Counts>(events[1]).playersOnline, 3);
    EXPECT_TRUE(log.contains("could not be read"));
}

TEST(ProtocolChat, SingleAndBatchedLinesReachTheClientInArrivalOrder) {
    Wire wire;
    ProtocolChatLink chat{std::make_unique<PlayedTransport>(wire)};
    chat.Open();
    wire.incoming.push_back({TransportEvent::Kind::Connected, {}, 0});
    wire.incoming.push_back(Received(proto::ChatMessage{"WORLD", {"a", "one"}}));
    wire.incoming.push_back(Received(proto::ChatMessages{"WORLD", {{"b", "two"}, {"a", "three"}, {"c", "four"}}}));
    wire.incoming.push_back(Received(proto::ChatMessages{"WORLD", {}}));  // nothing to tell
    wire.incoming.push_back(Received(proto::ChatMessage{"WORLD", {"b", "five"}}));
    std::vector<ChatEvent> events;
    chat.Poll(events);
    std::vector<std::string> seen;
    for (const ChatEvent& e : events) {
        // std::get_if gives null for another alternative, so an event of a different kind fails
        // here instead of throwing.
        const auto* m = std::get_if<chat_event::Messages>(&e);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->channel, "WORLD");
        // Senders and messages are parallel lists, so the sizes must match before the loop indexes
        // both.
        ASSERT_EQ(m->senders.size(), m->messages.size());
        for (std::size_t i = 0; i < m->messages.size(); ++i) seen.push_back(m->senders[i] + ":" + m->messages[i]);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a:one", "b:two", "a:three", "c:four", "b:five"}));
    // Five lines arrive as three events: one for "a:one", one for the batch of three, one for
    // "b:five".
    EXPECT_EQ(events.size(), 3u) << "a batch is one event, an empty one none";
}

TEST_F(ProtocolLink, TheEndCarriesTheServersCause) {
    // The cases rank the sources of a cause. A Goodbye decides when one came, whatever reason the
    // transport gives. Without it the transport's reason is read as a proto::Cause. With reason 0
    // all that is left is whether the connection was ever made: ConnectionLost if it was,
    // ConnectFailed if not.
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
    // The constructor takes w first while the pose stores it last, so the components all differ
    // and a mix-up would show. The squares add up to 0.95, so after normalizing w is about 0.923.
    // The comparisons are exact because the conversion should only reorder values.
    const Quat q = glm::normalize(Quat(0.9f, 0.1f, -0.3f, 0.2f));  // w first
    const proto::Pose pose = ToPose(Vec3(1.f, 2.f, 3.f), q);
    EXPECT_EQ(pose.rotation[3], q.w);
    EXPECT_EQ(RotationOf(pose), q);
    EXPECT_EQ(PositionOf(pose), Vec3(1.f, 2.f, 3.f));
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

template <class T> int CountOf(const std::vector<RoomEvent>& events) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](const RoomEvent& e) {
        return std::holds_alternative<T>(e);
    }));
}

// Gives the first packet in sending order that decodes to a T, skipping other kinds, or nullopt if
// there is none. It returns a copy because the decoded message lives only for one pass of the
// loop.
template <class T> std::optional<T> SentOf(const Wire& wire) {
    for (const auto& [bytes, delivery] : wire.sent)
        if (auto m = proto::Decode(bytes); m && std::holds_alternative<T>(*m)) return std::get<T>(*m);
    return std::nullopt;
}

// A join redirected to another node: the link moves there under the same identity and joins with
// the ticket, and the game hears only that it joined.
struct RedirectRig {
    // Leaves the link welcomed by the first node with a join under way, which is the point where a
    // redirect can arrive. The body runs after the members below are built, so it may use the link
    // already.
    RedirectRig() {
        link.Open();
        link.Send(room_request::Connect{"revline", "1.0", "local", "u", "token-of-this-install"});
        first.incoming.push_back({TransportEvent::Kind::Connected, {}, 0});
        first.incoming.push_back(Received(proto::Welcome{"u", 3, 1}));
        link.Poll(events);
        // Drops the events of the first welcome; otherwise the test that expects no
        // ConnectedToMaster after the move would count this one.
        events.clear();
        link.Send(room_request::JoinRoom{"481516"});
    }
    Wire first, second;
    std::vector<ServerAddress> opened;
    // The link calls this to open a transport to another node. It records the address and plays
    // that node on `second`. It captures `this`, so a rig must stay where it was built.
    ProtocolRoomLink link{std::make_unique<PlayedTransport>(first), [this](const ServerAddress& to) {
                              opened.push_back(to);
                              return std::make_unique<PlayedTransport>(second);
                          }};
    std::vector<RoomEvent> events;
};

TEST(RedirectedLink, MovesToTheNamedNodeAndJoinsWithTheTicket) {
    RedirectRig rig;
    // The names bind to the members in the order they are declared, so reordering RedirectRig's
    // fields changes what each name means here.
    auto& [first, second, opened, link, events] = rig;
    first.incoming.push_back(Received(proto::JoinRedirect{"10.0.0.7:7351", "481516", "ticket-1"}));
    link.Poll(events);
    EXPECT_TRUE(first.disconnected);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (ServerAddress{"10.0.0.7", 7351}));
    // The second node can be played only now that the link has moved. Its welcome must stay inside
    // the link, while the RoomJoined behind it goes through.
    second.incoming.push_back({TransportEvent::Kind::Connected, {}, 0});
    second.incoming.push_back(Received(proto::Welcome{"u", 4, 2}));
    second.incoming.push_back(Received(proto::RoomJoined{"481516", false, false, 2, 2, 1, 0, {{1, "host"}, {2, "u"}}, {}, {}}));
    link.Poll(events);

    const auto hello = SentOf<proto::Hello>(second);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->userId, "u");
    EXPECT_EQ(hello->token, "token-of-this-install");
    const auto join = SentOf<proto::JoinWithTicket>(second);
    ASSERT_TRUE(join);
    EXPECT_EQ(*join, (proto::JoinWithTicket{"481516", "ticket-1"}));
    EXPECT_EQ(CountOf<room_event::ConnectedToMaster>(events), 0) << "the game is already connected";
    EXPECT_EQ(CountOf<room_event::Disconnected>(events), 0);
    EXPECT_EQ(CountOf<room_event::JoinedRoom>(events), 1);
}

TEST(RedirectedLink, ASecondHopOrABadAddressEndsTheJoinAsBusy) {
    // `opens` is how often the link asked for a new transport. "nowhere" has no port, so it is
    // refused before opening: 0. In the second case the first redirect opens a node and the next
    // is refused without opening another: 1.
    const struct {
        const char* name;
        std::vector<proto::JoinRedirect> redirects;  // the first goes to `first`, the rest to `second`
        std::size_t opens;
    } cases[] = {
        {"bad address", {{"nowhere", "481516", "t"}}, 0},
        {"second hop", {{"10.0.0.7:7351", "481516", "t"}, {"10.0.0.8:7351", "481516", "t2"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RedirectRig rig;
        auto& [first, second, opened, link, events] = rig;
        first.incoming.push_back(Received(c.redirects[0]));
        link.Poll(events);
        if (c.redirects.size() > 1) {
            second.incoming.push_back({TransportEvent::Kind::Connected, {}, 0});
            second.incoming.push_back(Received(c.redirects[1]));
            link.Poll(events);
        }
        EXPECT_EQ(opened.size(), c.opens);
        ASSERT_EQ(CountOf<room_event::JoinRoomFailed>(events), 1);
        EXPECT_EQ(std::get<room_event::JoinRoomFailed>(events.back()).code, RoomErrorCode::Busy);
    }
}

}  // namespace
}  // namespace rl

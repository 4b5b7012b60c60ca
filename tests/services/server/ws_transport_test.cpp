// revline-server's WebSocket port against input no game client sends, from a raw socket, while
// an honest race (a WebSocket host against an ENet player) runs on the same server.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "RawWebSocket.h"
#include "ServerProcess.h"
#include "WireClient.h"
#include "protocol/Codec.h"
#include "support/ChildProcess.h"
#include "support/ServerUnderTest.h"
#include "support/TempFolder.h"

namespace rl::server::test {
namespace {

std::string HelloBytes(const std::string& userId) {
    const auto bytes = proto::Encode(proto::Hello{proto::kProtocolVersion, "revline", "test", "local", userId,
                                                  "install-token-of-" + userId});
    return std::string(bytes.begin(), bytes.end());
}

bool Upgraded(RawSocket& s) {
    const std::string& in = s.readUntil([](const std::string& r) { return r.find("\r\n\r\n") != std::string::npos; }, 5);
    return in.rfind("HTTP/1.1 101", 0) == 0;
}

// A Hello over the socket (whole or in three fragments); true once the Welcome is back.
bool Welcomed(RawSocket& s, const std::string& userId, bool fragmented) {
    const std::string hello = HelloBytes(userId);
    const std::size_t third = hello.size() / 3;
    s.send(fragmented ? Frame(0x2, hello.substr(0, third), false) + Frame(0x0, hello.substr(third, third), false) +
                            Frame(0x0, hello.substr(2 * third), true)
                      : Frame(0x2, hello));
    const auto welcome = [](const std::string& r) {
        for (const ServerFrame& f : FramesIn(r))
            if (f.opcode == 2 && !f.payload.empty() && f.payload[0] == char(proto::Kind::Welcome)) return true;
        return false;
    };
    return welcome(s.readUntil(welcome, 5));
}

// What the system holds unsent in the server's end of a loopback connection (/proc/net/tcp).
std::size_t SendQueueBytes(std::uint16_t serverPort, std::uint16_t clientPort) {
    std::ifstream in("/proc/net/tcp");
    std::string line;
    char local[64], remote[64];
    unsigned state = 0, tx = 0, rx = 0;
    const auto ends = [](const char* address, std::uint16_t port) {
        const std::string a = address;
        return a.size() > 5 && std::stoul(a.substr(a.find(':') + 1), nullptr, 16) == port;
    };
    std::getline(in, line);
    while (std::getline(in, line))
        if (std::sscanf(line.c_str(), "%*s %63s %63s %x %x:%x", local, remote, &state, &tx, &rx) == 5 &&
            ends(local, serverPort) && ends(remote, clientPort))
            return tx;
    return 0;
}

class WsTransportAbuse : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server_.Start(REVLINE_SERVER_BINARY, error)) << error;
    }
    std::uint16_t port() const { return static_cast<std::uint16_t>(server_.WsPort()); }

    rl::test::ServerUnderTest server_;
    rl::test::TempFolder folder_;
};

TEST_F(WsTransportAbuse, BadInputIsClosedWithAReasonWhileAnHonestRaceFinishes) {
    auto bot = [&](const std::string& server, const std::string& who, std::vector<std::string> more) {
        std::vector<std::string> args{"play", "--server", server, "--data-dir", (folder_.path() / who).string()};
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<rl::test::ChildProcess>(REVLINE_BOT_BINARY, args, folder_.path() / (who + ".out"));
    };
    auto host = bot(server_.WsAddress(), "host", {"--host", "friend", "--driver", "builtin:good", "--bet", "100"});
    const auto id = host->FirstLine(30);
    ASSERT_TRUE(id && id->contains("roomId")) << server_.Log();
    auto joiner = bot(server_.Address(), "joiner", {"--join", (*id)["roomId"].get<std::string>(), "--driver", "builtin:idle"});

    const std::string big(8 * 1024, 'x');
    const struct {
        const char* what;
        bool handshake;       // upgraded first
        std::string bytes;
        int closeCode;        // 0: only closed
        const char* reason;   // in the close frame, when given
    } cases[] = {
        {"garbage before the handshake", false, std::string("\x16\x03\x01\x00\xff garbage\r\n\r\n", 17), 0, nullptr},
        {"a huge header", false, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: " + std::string(64 * 1024, 'a') + "\r\n\r\n", 0,
         nullptr},
        {"a text frame", true, Frame(0x1, "{\"hello\":1}"), 1003, "binary messages only"},
        {"an oversized message", true, Frame(0x2, big), 1009, "message too large"},
        {"an oversized message in fragments", true,
         Frame(0x2, big.substr(0, 3000), false) + Frame(0x0, big.substr(0, 3000), false) + Frame(0x0, big.substr(0, 3000)), 1009,
         "message too large"},
        {"bytes after the close", true, Frame(0x8, std::string("\x03\xe8", 2)) + Frame(0x2, "after") + "trailing garbage", 0,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawSocket s(port());
        ASSERT_TRUE(s.open());
        if (c.handshake) {
            s.send(UpgradeRequest(port()));
            ASSERT_TRUE(Upgraded(s));
        }
        s.send(c.bytes);
        EXPECT_TRUE(s.closedWithin(8)) << s.received().substr(0, 200);
        if (c.closeCode) {
            EXPECT_EQ(CloseCode(s.received()), c.closeCode);
            EXPECT_NE(s.received().find(c.reason), std::string::npos);
        }
    }

    // A message in fragments is one message.
    {
        RawSocket s(port());
        s.send(UpgradeRequest(port()));
        ASSERT_TRUE(Upgraded(s));
        EXPECT_TRUE(Welcomed(s, "fragmented-hello", true));
    }

    // A thousand handshakes begun and never finished from one address: that address is turned
    // away past its bound, the others still get in, and the race goes on.
    std::vector<std::unique_ptr<RawSocket>> flood;
    for (int i = 0; i < 1000; ++i) {
        flood.push_back(std::make_unique<RawSocket>(port(), "127.0.0.2"));
        flood.back()->send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    {
        RawSocket honest(port());
        honest.send(UpgradeRequest(port()));
        ASSERT_TRUE(Upgraded(honest)) << honest.received();
        EXPECT_TRUE(Welcomed(honest, "honest-during-flood", false));
    }
    // And a handshake left unfinished is hung up by the server in time.
    EXPECT_TRUE(flood.front()->closedWithin(15));
    flood.clear();

    ASSERT_EQ(joiner->Wait(120), 0) << server_.Log();
    ASSERT_EQ(host->Wait(30), 0);
    const auto hostLines = host->Lines(), joinerLines = joiner->Lines();
    ASSERT_EQ(hostLines.size(), 2u);
    ASSERT_EQ(joinerLines.size(), 1u);
    EXPECT_EQ(hostLines[1]["result"], "win");
    EXPECT_EQ(joinerLines[0]["result"], "lose");
    EXPECT_EQ(hostLines[1]["otherTime"], joinerLines[0]["time"]);
    EXPECT_TRUE(server_.Running());
}

// A client that stops answering is pinged, then dropped, as ENet drops a silent peer; its room
// partner hears that it left. One that answers the pings stays, however little it says.
TEST(WsTransportKeepalive, AClientThatNeverAnswersIsDroppedFromItsRoomOneThatAnswersStays) {
    ServerProcess server;
    ASSERT_TRUE(server.running()) << server.log();
    WireClient host(server.port());
    ASSERT_TRUE(host.hello("keepalive-host"));
    host.send(proto::CreateRoom{"keepalive", false, 2});
    ASSERT_TRUE(host.waitFor<proto::RoomJoined>());

    RawSocket silent(server.wsPort()), awake(server.wsPort());
    for (RawSocket* s : {&silent, &awake}) {
        s->send(UpgradeRequest(server.wsPort()));
        ASSERT_TRUE(Upgraded(*s));
    }
    ASSERT_TRUE(Welcomed(silent, "keepalive-guest", false));
    ASSERT_TRUE(Welcomed(awake, "keepalive-awake", false));
    const auto join = proto::Encode(proto::JoinRoom{"keepalive"});
    silent.send(Frame(0x2, std::string(join.begin(), join.end())));
    ASSERT_TRUE(host.waitFor<proto::PlayerEntered>());
    // From here on the one reads what comes but never answers; the other answers pings only.
    std::size_t answered = 0;
    bool silentClosed = false, awakeClosed = false;
    for (int i = 0; i < 80 && !awakeClosed; ++i) {  // 8 seconds, longer than the 5 s timeout
        silentClosed = silentClosed || silent.closedWithin(0.05);
        awakeClosed = awake.closedWithin(0.05);
        const auto frames = FramesIn(awake.received());
        for (; answered < frames.size(); ++answered)
            if (frames[answered].opcode == 9) awake.send(Frame(0xA, frames[answered].payload));
    }
    EXPECT_TRUE(silentClosed) << server.log();
    EXPECT_FALSE(awakeClosed) << server.log();
    bool pinged = false;
    for (const ServerFrame& f : FramesIn(silent.received())) pinged |= f.opcode == 9;
    EXPECT_TRUE(pinged);
    EXPECT_TRUE(host.waitFor<proto::PlayerLeft>(5));
}

// What a reader cannot take waits with the server only up to a bound: a reader that falls behind
// for good is dropped (and leaves its room) instead of growing the server.
TEST(WsTransportSlowReader, AReaderThatFallsBehindForGoodIsDropped) {
    ServerProcess server({"--rate-scale", "50"});
    ASSERT_TRUE(server.running()) << server.log();
    WireClient host(server.port());
    ASSERT_TRUE(host.hello("fast-host"));
    host.send(proto::CreateRoom{"slow-reader", false, 2});
    ASSERT_TRUE(host.waitFor<proto::RoomJoined>());
    RawSocket slow(server.wsPort(), "127.0.0.1", 4096);
    slow.send(UpgradeRequest(server.wsPort()));
    ASSERT_TRUE(Upgraded(slow));
    ASSERT_TRUE(Welcomed(slow, "slow-reader", false));
    const auto join = proto::Encode(proto::JoinRoom{"slow-reader"});
    slow.send(Frame(0x2, std::string(join.begin(), join.end())));
    ASSERT_TRUE(host.waitFor<proto::PlayerEntered>());
    // Room chat lines of 2 KB, well inside the scaled rates, that the reader never reads; it keeps
    // talking, so it is not taken for gone.
    const proto::CallRpc line{7, "ReceiveRoomChatMessage", proto::RpcTarget::Others, {std::string(2000, 'x')}};
    const auto ping = proto::Encode(proto::Ping{1});
    bool left = false;
    for (int round = 0; round < 1000 && !left; ++round) {
        for (int i = 0; i < 10; ++i) host.send(line);
        if (round % 10 == 0) slow.send(Frame(0x2, std::string(ping.begin(), ping.end())));
        host.pump(10);
        left = host.count<proto::PlayerLeft>() > 0;
    }
    EXPECT_TRUE(left) << server.log();
    EXPECT_FALSE(host.closed());
}

// Behind a reader that cannot keep up, a rider's unsent state is replaced by the newer one
// instead of queueing behind it: once the reader reads again it gets the latest, not the backlog.
TEST(WsTransportSlowReader, AStreamWaitingForAReaderIsReplacedByTheLatest) {
    ServerProcess server({"--rate-scale", "50"});
    ASSERT_TRUE(server.running()) << server.log();
    WireClient host(server.port());
    ASSERT_TRUE(host.hello("stream-host"));
    host.send(proto::CreateRoom{"latest-wins", false, 2});
    ASSERT_TRUE(host.waitFor<proto::RoomJoined>());
    const std::int32_t rider = proto::kViewsPerActor + 1;
    host.send(proto::Instantiate{rider, "Game Play Object/Network Player Object", {}, 0});
    RawSocket slow(server.wsPort(), "127.0.0.1", 4096);
    slow.send(UpgradeRequest(server.wsPort()));
    ASSERT_TRUE(Upgraded(slow));
    ASSERT_TRUE(Welcomed(slow, "stream-reader", false));
    const auto join = proto::Encode(proto::JoinRoom{"latest-wins"});
    slow.send(Frame(0x2, std::string(join.begin(), join.end())));
    ASSERT_TRUE(host.waitFor<proto::PlayerEntered>());
    // Room chat the reader does not read yet, until the server's socket holds no more (its send
    // queue, read from the system, stops growing), and a little more that then waits with the
    // server; then 100 states of the rider, in order.
    const proto::CallRpc line{7, "ReceiveRoomChatMessage", proto::RpcTarget::Others, {std::string(2000, 'x')}};
    std::size_t queued = 0, steady = 0;
    for (int step = 0; step < 400 && steady < 5; ++step) {
        for (int i = 0; i < 10; ++i) host.send(line);
        host.pump(20);
        const std::size_t now = SendQueueBytes(server.wsPort(), slow.localPort());
        steady = now > 0 && now <= queued ? steady + 1 : 0;
        queued = std::max(queued, now);
    }
    ASSERT_EQ(steady, 5u) << "the server's socket never filled";
    for (int i = 0; i < 100; ++i) host.send(line);
    host.pump(300);
    for (int seq = 1; seq <= 100; ++seq) {
        host.send(proto::StreamState{rider, {true, false, float(seq), false, 0.5f, 100.f, 1.f, 0.25f}});
        host.pump(3);
    }
    host.pump(300);
    // Now it reads everything.
    auto streams = [&] {
        std::vector<float> seqs;
        for (const ServerFrame& f : FramesIn(slow.received())) {
            const auto m = f.opcode == 2 ? proto::Decode({reinterpret_cast<const std::uint8_t*>(f.payload.data()), f.payload.size()})
                                         : std::nullopt;
            if (const auto* u = m ? std::get_if<proto::StreamUpdate>(&*m) : nullptr) seqs.push_back(std::get<float>(u->values[2]));
        }
        return seqs;
    };
    slow.readUntil([&](const std::string&) { return !streams().empty() && streams().back() == 100.f; }, 20);
    const std::vector<float> seqs = streams();
    ASSERT_FALSE(seqs.empty());
    EXPECT_EQ(seqs.back(), 100.f);
    EXPECT_LT(seqs.size(), 10u) << "the states queued behind each other instead of replacing the unsent one";
}

// Browsers name the page that opens a socket; only the listed pages get in. A client that names
// none is no page.
TEST(WsTransportOrigins, OnlyListedPagesAreUpgraded) {
    ServerProcess server({"--ws-origin", "https://revline.example,https://m.revline.example"});
    ASSERT_TRUE(server.running()) << server.log();
    const struct {
        const char* header;
        bool upgraded;
    } cases[] = {
        {"Origin: https://revline.example\r\n", true},
        {"Origin: https://m.revline.example\r\n", true},
        {"Origin: https://evil.example\r\n", false},
        {"Origin: https://revline.example.evil.example\r\n", false},
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        RawSocket s(server.wsPort());
        s.send(UpgradeRequest(server.wsPort(), c.header));
        EXPECT_EQ(Upgraded(s), c.upgraded) << s.received();
    }
}

}  // namespace
}  // namespace rl::server::test

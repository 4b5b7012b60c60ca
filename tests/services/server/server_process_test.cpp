// The real revline-server on a free loopback port, spoken to over ENet by bare protocol clients.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <set>

#include "ServerProcess.h"
#include "WireClient.h"

namespace rl::server::test {
namespace {

using proto::Cause;
using proto::RpcTarget;

// Holds one server process and, for tests that call Pair(), two clients in a room. A test fails
// through what the clients receive, the server's log, or the counters read after its stop.
class LiveServer : public ::testing::Test {
protected:
    // The new process starts before the old handle is released by the assignment. A test that
    // boots twice on one database therefore has to see the first server end beforehand.
    void Boot(std::vector<std::string> extra = {}) {
        server = std::make_unique<ServerProcess>(std::move(extra));
        ASSERT_TRUE(server->running()) << server->log();
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. The client is
    // returned even when the greeting failed.
    std::unique_ptr<WireClient> Player(const std::string& userId) {
        auto c = std::make_unique<WireClient>(server->port());
        EXPECT_TRUE(c->connected());
        EXPECT_TRUE(c->hello(userId)) << userId;
        return c;
    }
    // master creates, opponent joins; both have seen the other.
    void Pair(bool visible = true, const std::string& name = "duel") {
        master = Player("1.1.1.1");
        opponent = Player("2.2.2.2");
        // The join may only be sent once the master has its room: the two connections are
        // independent, and a join that arrived first would find no such room.
        master->send(proto::CreateRoom{name, visible, 2});
        ASSERT_TRUE(master->waitFor<proto::RoomJoined>());
        opponent->send(proto::JoinRoom{name});
        ASSERT_TRUE(opponent->waitFor<proto::RoomJoined>());
        ASSERT_TRUE(master->waitFor<proto::PlayerEntered>());
    }
    // A round trip through the server: everything sent before it has been handled.
    static void Sync(WireClient& c) {
        // The token is shared by all clients and rises with each call, so an older Pong still in
        // the list cannot be taken for this one.
        static std::uint32_t token = 1;
        const std::uint32_t t = ++token;
        c.send(proto::Ping{t});
        c.waitUntil([&] {
            for (const auto& m : c.received)
                if (const auto* p = std::get_if<proto::Pong>(&m); p && p->token == t) return true;
            // A closed connection ends the wait too, so returning from Sync does not prove the
            // client is still connected. Tests that care check closed() afterwards.
            return c.closed();
        });
    }
    // Searches everything received so far, including messages that a waitFor has already returned,
    // and copies the matches in the order they came.
    template <class T> static std::vector<T> All(const WireClient& c) {
        std::vector<T> out;
        for (const auto& m : c.received)
            if (const T* t = std::get_if<T>(&m)) out.push_back(*t);
        return out;
    }
    // Stops the server while the clients keep pumping, as a running game would.
    nlohmann::json StopAndReadStats(std::vector<WireClient*> clients = {}, int signal = SIGTERM) {
        // Adds the pair if there is one. Tests that do not use Pair() pass their own clients, so
        // that somebody is pumped while the server says goodbye.
        for (auto* c : {master.get(), opponent.get()})
            if (c) clients.push_back(c);
        server->requestStop(signal);
        int code = -1;
        // Bounded, so a server that hangs fails the exit code check with its log and does not
        // stall the whole run. The code starts at -1, which cannot pass for a normal exit.
        for (int i = 0; i < 2000 && !server->exited(code); ++i)
            for (auto* c : clients) c->pump(1);
        EXPECT_EQ(code, 0) << server->log();
        return server->stats();
    }

    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<WireClient> master, opponent;
};

TEST_F(LiveServer, RoomsListJoinFillAndLeave) {
    Boot();
    auto browser = Player("9.9.9.9");
    // Joins the lobby before any room exists, so the lists that arrive later are updates pushed by
    // the server.
    browser->send(proto::JoinLobby{});
    ASSERT_TRUE(browser->waitFor<proto::LobbyJoined>());

    auto host = Player("1.1.1.1");
    host->send(proto::CreateRoom{R"({"Nt":3,"Na":"Ann","xeInd":2,"XeNa":"NULL"})", true, 2});
    ASSERT_TRUE(host->waitFor<proto::RoomJoined>());
    auto friendHost = Player("2.2.2.2");
    friendHost->send(proto::CreateRoom{"123456", false, 2});
    ASSERT_TRUE(friendHost->waitFor<proto::RoomJoined>());

    // The public room is listed with its one player, the friend room never.
    ASSERT_TRUE(browser->waitUntil([&] {
        // Looks at the newest list only, since earlier ones may still be empty.
        auto lists = All<proto::RoomList>(*browser);
        return !lists.empty() && lists.back().rooms.size() == 1;
    }));
    EXPECT_EQ(All<proto::RoomList>(*browser).back().rooms[0].playerCount, 1);
    // Goes through every list received and not just the last, so a friend room that showed up for
    // a moment would be caught as well.
    for (const auto& list : All<proto::RoomList>(*browser))
        for (const auto& room : list.rooms) EXPECT_NE(room.name, "123456");

    auto guest = Player("3.3.3.3");
    guest->send(proto::JoinRoom{"123456"});
    const auto joined = guest->waitFor<proto::RoomJoined>();
    ASSERT_TRUE(joined);
    // The creator is actor 1, so the first guest gets 2. The same number identifies the guest when
    // it leaves.
    EXPECT_EQ(joined->localActor, 2);
    EXPECT_TRUE(friendHost->waitFor<proto::PlayerEntered>());

    auto third = Player("4.4.4.4");
    third->send(proto::JoinRoom{"123456"});
    EXPECT_EQ(third->waitFor<proto::JoinFailed>()->cause, Cause::RoomFull);
    // A hidden room still holds its name. The refusal must come although the lobby does not show
    // the room.
    third->send(proto::CreateRoom{"123456", false, 2});
    EXPECT_EQ(third->waitFor<proto::CreateFailed>()->cause, Cause::NameTaken);

    // Five players connected, two rooms; the browser hears it.
    ASSERT_TRUE(browser->waitUntil([&] {
        // The five are the browser, the host, the friend host, the guest and the third player, who
        // is in no room but is connected all the same.
        auto counts = All<proto::Counts>(*browser);
        return !counts.empty() && counts.back() == proto::Counts{5, 2};
    }));

    guest->send(proto::LeaveRoom{});
    EXPECT_EQ(guest->waitFor<proto::LeftRoom>()->cause, Cause::None);
    // The one who leaves gets LeftRoom, the one who stays gets PlayerLeft. The guest must not hear
    // of its own departure twice.
    EXPECT_EQ(friendHost->waitFor<proto::PlayerLeft>()->actor, 2);
    EXPECT_EQ(All<proto::PlayerLeft>(*guest).size(), 0u);
    EXPECT_NE(server->log().find("connected 127.0.0.1"), std::string::npos) << "a line per connection";
}

TEST_F(LiveServer, BothMembersSeeWritesAndCallsInOneOrder) {
    // The test sends over a thousand messages in a burst, so the rate limits are raised to keep
    // them out of its way.
    Boot({"--rate-scale", "100"});
    Pair();
    constexpr int kEach = 500;
    for (int i = 0; i < kEach; ++i) {
        // Two clients write at the same time. The server decides how the writes and calls
        // interleave, and the test asks only that both sides see the same order, not a particular
        // one.
        master->send(proto::SetProperties{{{"Bets", i}}});
        opponent->send(proto::CallRpc{1, "ReceiveRoomChatMessage", RpcTarget::AllViaServer, {std::to_string(i)}});
        // Sent for i = 0, 50 and so on to 450, ten times in all. These calls are not echoed to
        // their sender, so they are kept out of the common sequence and counted separately.
        if (i % 50 == 0) opponent->send(proto::CallRpc{1, "ReceiveRoomChatMessage", RpcTarget::Others, {std::string("x")}});
        if (i % 50 == 0) {
            master->pump(1);
            opponent->pump(1);
        }
    }
    // What each side saw, as one sequence of events.
    auto sequence = [](const WireClient& c) {
        std::vector<std::string> events;
        for (const auto& m : c.received) {
            if (const auto* p = std::get_if<proto::PropertiesChanged>(&m))
                events.push_back("bets " + std::to_string(std::get<std::int32_t>(p->changes[0].value)));
            if (const auto* r = std::get_if<proto::RpcCalled>(&m); r && r->target == RpcTarget::AllViaServer)
                events.push_back("call " + std::get<std::string>(r->args[0]));
        }
        return events;
    };
    // Complete means 500 writes and 500 calls, 1000 events. The sequences are compared only after
    // that, as one client may lag behind the other.
    auto complete = [&](WireClient& c) { return c.waitUntil([&] { return sequence(c).size() == 2 * kEach; }, 30); };
    ASSERT_TRUE(complete(*master));
    ASSERT_TRUE(complete(*opponent));
    EXPECT_EQ(sequence(*master), sequence(*opponent));

    // "Others" reached the other side only; the echo reached the caller exactly once per call.
    EXPECT_EQ(All<proto::RpcCalled>(*master).size(), kEach + kEach / 50);
    // The opponent made all the calls, so it hears its 500 echoes and none of the ten meant for
    // others. The master hears 500 + 10 = 510.
    EXPECT_EQ(All<proto::RpcCalled>(*opponent).size(), static_cast<std::size_t>(kEach));
    // The first write has revision 1 and each later one is higher by one. A lost, merged or
    // repeated write would break the chain.
    std::uint32_t last = 0;
    for (const auto& p : All<proto::PropertiesChanged>(*opponent)) {
        EXPECT_EQ(p.revision, last + 1);
        last = p.revision;
    }
}

TEST_F(LiveServer, RefusedRequestsAreCountedAndNeverDelivered) {
    Boot();
    Pair();
    master->send(proto::Instantiate{1001, "Game Play Object/Network Player Object", {}, 0});
    ASSERT_TRUE(opponent->waitFor<proto::Instantiated>());
    master->send(proto::SetProperties{{{"Master_NetworkPackageData", std::string("{}")}}});
    opponent->send(proto::SetProperties{{{"InRoom_IsOcReady", true}}});
    // The master is sent its own write as well as the opponent's, hence 2. The same count is
    // checked at the end to show that no refused write was added.
    ASSERT_TRUE(master->waitUntil([&] { return master->count<proto::PropertiesChanged>() == 2; }));

    // Each call waits for the next refusal, so every bad request is matched with its own cause
    // before the following one goes out.
    auto denied = [](WireClient& c) { return c.waitFor<proto::Denied>()->cause; };
    opponent->send(proto::SetProperties{{{"Bets", 1000}}});
    EXPECT_EQ(denied(*opponent), Cause::NotAllowed) << "the opponent writes a master key";
    opponent->send(proto::CallRpc{1, "ReceiveStartMatchSignal", RpcTarget::AllViaServer, {}});
    EXPECT_EQ(denied(*opponent), Cause::NotAllowed) << "a start from the opponent";
    master->send(proto::CallRpc{1, "ReceiveStartMatchSignal", RpcTarget::AllViaServer, {}});
    ASSERT_TRUE(opponent->waitFor<proto::RpcCalled>());
    // The same call was accepted a moment ago, so the refusal depends on the state of the race and
    // not on the sender.
    master->send(proto::CallRpc{1, "ReceiveStartMatchSignal", RpcTarget::AllViaServer, {}});
    EXPECT_EQ(denied(*master), Cause::AlreadyDone) << "a second start";
    opponent->send(proto::CallRpc{1001, "ReceiveFalldownRPC", RpcTarget::Others, {}});
    EXPECT_EQ(denied(*opponent), Cause::NotOwner) << "a call on the master's rider";
    opponent->send(proto::Instantiate{2001, "Game Play Object/AI Object", {}, 0});
    EXPECT_EQ(denied(*opponent), Cause::UnknownTemplate) << "a template outside the list";
    // A stream update for a rider the opponent does not own. No refusal is awaited here, so the
    // round trip that follows ensures the server has handled it before the counts are read.
    opponent->send(proto::StreamState{1001, {true, true, 1.0f, false, 1.0f, 300.0f, 1.0f, 1.0f}});
    Sync(*opponent);

    // A forged chat sender comes out under the real one.
    master->send(proto::ChatSubscribe{"WORLD", 0});
    ASSERT_TRUE(master->waitFor<proto::ChatSubscribed>());
    opponent->send(proto::ChatSubscribe{"WORLD", 0});
    ASSERT_TRUE(opponent->waitFor<proto::ChatSubscribed>());
    // The text claims to come from the master's id. The recipient must see the id of the real
    // connection, and the claimed one must be gone from the text too.
    opponent->send(proto::ChatPublish{"WORLD", R"({"nationIndex":0,"AuthValues":"1.1.1.1","playerName":"Master","messengerText":"I give up"})"});
    const auto line = master->waitFor<proto::ChatMessage>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->line.senderUserId, "2.2.2.2");
    EXPECT_EQ(line->line.text.find("1.1.1.1"), std::string::npos);
    // Anything the server had wrongly passed on would reach the master before this answer, so the
    // zero and unchanged counts below are meaningful.
    Sync(*master);

    EXPECT_EQ(master->count<proto::RpcCalled>(), 1u) << "only the one accepted start";
    EXPECT_EQ(master->count<proto::StreamUpdate>(), 0u);
    EXPECT_EQ(master->count<proto::PropertiesChanged>(), 2u);
    EXPECT_EQ(opponent->count<proto::Instantiated>(), 1u);

    const auto stats = StopAndReadStats();
    ASSERT_TRUE(stats.is_object());
    // The opponent's write to "Bets" and its attempt to start the match.
    EXPECT_EQ(stats["deniedByCause"]["NotAllowed"], 2);
    EXPECT_EQ(stats["deniedByCause"]["NotOwner"], 2);  // the call and the stream
    EXPECT_EQ(stats["deniedByCause"]["AlreadyDone"], 1);
    EXPECT_EQ(stats["deniedByCause"]["UnknownTemplate"], 1);
    EXPECT_EQ(stats["droppedByKind"]["StreamState"], 1);
    EXPECT_NE(server->log().find("SetProperties: NotAllowed"), std::string::npos) << "a line per refusal";
}

TEST_F(LiveServer, ChatReachesEachSubscriberOnceWithBoundedHistory) {
    Boot({"--rate-scale", "10"});
    auto a = Player("1.0.0.1"), b = Player("1.0.0.2"), nation = Player("1.0.0.3");
    for (auto* c : {a.get(), b.get()}) c->send(proto::ChatSubscribe{"WORLD", 100});
    nation->send(proto::ChatSubscribe{"Vietnam", 100});
    for (auto* c : {a.get(), b.get(), nation.get()}) ASSERT_TRUE(c->waitFor<proto::ChatSubscribed>());
    a->send(proto::ChatPublish{"WORLD", "to the world"});
    nation->send(proto::ChatPublish{"Vietnam", "xin chao"});
    for (auto* c : {a.get(), b.get()}) {
        ASSERT_TRUE(c->waitFor<proto::ChatMessage>());
        // A second copy would arrive before the answer to this round trip. Counting straight after
        // the first message could miss it.
        Sync(*c);
        EXPECT_EQ(c->count<proto::ChatMessage>(), 1u);
    }
    ASSERT_TRUE(nation->waitFor<proto::ChatMessage>());
    EXPECT_EQ(All<proto::ChatMessage>(*nation)[0].line.text, "xin chao");

    // Fill the history past its bound.
    for (int i = 0; i < 24; ++i) a->send(proto::ChatPublish{"WORLD", "line " + std::to_string(i)});
    // One line from before and the 24 sent just now. Waiting for all 25 makes sure they are in the
    // history before the late client subscribes.
    ASSERT_TRUE(a->waitUntil([&] { return a->chatLines().size() == 25; }));
    auto late = Player("1.0.0.4");
    late->send(proto::ChatSubscribe{"WORLD", 1000});
    const auto history = late->waitFor<proto::ChatSubscribed>();
    ASSERT_TRUE(history);
    ASSERT_EQ(history->history.size(), proto::kMaxChatHistory);
    EXPECT_EQ(history->history.back().text, "line 23");

    late->send(proto::ChatSubscribe{"Narnia", 0});
    EXPECT_EQ(late->waitFor<proto::Denied>()->cause, Cause::UnknownChannel);

    // A flood is cut off.
    for (int i = 0; i < 400 && !late->closed(); ++i) {
        // Sends without pause until the server closes the connection; 400 only keeps the loop from
        // running for ever. The cause must be Flooding, which sets it apart from an ordinary
        // refusal.
        late->send(proto::ChatPublish{"WORLD", "spam"});
        late->pump(0);
    }
    late->waitUntil([&] { return late->closed(); });
    EXPECT_TRUE(late->closed());
    EXPECT_EQ(late->closeCause(), Cause::Flooding);
}

TEST_F(LiveServer, MalformedInputIsDroppedAndItsSenderCutOff) {
    Boot();
    auto honest = Player("1.0.0.1");
    auto sloppy = Player("6.6.6.6");
    // An empty message, unknown kinds, a truncated body, one of 9000 bytes, and a kind that only
    // the server sends.
    const std::vector<std::vector<std::uint8_t>> garbage{
        {}, {0}, {255, 255, 255}, {static_cast<std::uint8_t>(proto::Kind::SetProperties), 0xFF, 0xFF},
        std::vector<std::uint8_t>(9000, static_cast<std::uint8_t>(proto::Kind::ChatPublish)),
        {static_cast<std::uint8_t>(proto::Kind::Welcome), 0, 0}};
    // Repeats the set up to three times, since a single bad message need not end the connection.
    // It stops as soon as the client has noticed the close.
    for (int round = 0; round < 3 && !sloppy->closed(); ++round)
        for (const auto& bytes : garbage) sloppy->sendRaw(proto::Channel::Reliable, bytes);
    sloppy->waitUntil([&] { return sloppy->closed(); });
    EXPECT_EQ(sloppy->closeCause(), Cause::Malformed);

    // Datagrams that are not ENet at all, some with ENet-like headers.
    {
        const int sock = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(server->port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A fixed seed gives the same datagrams on every run, so a failure can be repeated.
        std::mt19937 random(7);
        for (int i = 0; i < 500; ++i) {
            // Lengths from 1 to 1400 bytes. They go through a plain UDP socket, so they reach the
            // port without an ENet connection behind them.
            std::vector<std::uint8_t> datagram(random() % 1400 + 1);
            for (auto& b : datagram) b = static_cast<std::uint8_t>(random());
            if (i % 3 == 0 && datagram.size() > 4) datagram[0] = 0x80, datagram[1] = 0xFF;  // peer id bits
            sendto(sock, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        close(sock);
    }

    // A stranger that never says Hello, and one that talks before it.
    WireClient silent(server->port()), rude(server->port());
    rude.send(proto::JoinLobby{});
    rude.waitUntil([&] { return rude.closed(); });
    EXPECT_EQ(rude.closeCause(), Cause::HelloExpected);
    // This client sends nothing at all, so the server must end it by its own timer.
    silent.waitUntil([&] { return silent.closed(); });
    EXPECT_EQ(silent.closeCause(), Cause::HelloTimeout);

    // The honest client was never disturbed.
    Sync(*honest);
    EXPECT_FALSE(honest->closed());
    const auto stats = StopAndReadStats({honest.get()});
    // Only the sloppy client counts here. The random datagrams never became connections and so add
    // no cut-off.
    EXPECT_EQ(stats["cutOffByCause"]["Malformed"], 1);
    EXPECT_GE(stats["droppedByKind"]["malformed:unknown-kind"].get<int>(), 1);
    // Only the honest client was still connected when the server stopped; the other three had
    // already been closed for their own reasons.
    EXPECT_EQ(stats["cutOffByCause"]["Shutdown"], 1);
}

TEST_F(LiveServer, AnIdentityStaysWithItsInstallAcrossAKill) {
    rl::test::TempFolder keep;
    const std::string db = (keep.path() / "server.db").string();
    Boot({"--db", db});
    {
        auto owner = Player("4.5.6.7");
        // SIGKILL cannot be caught, so whatever the next server knows was written while this one
        // ran.
        server->requestStop(SIGKILL);  // no goodbye, nothing saved at the end: bound when welcomed
        int code = 0;
        // Waits until the process is really gone before the next one opens the same database.
        for (int i = 0; i < 1000 && !server->exited(code); ++i) owner->pump(1);
    }
    Boot({"--db", db});
    WireClient thief(server->port());
    // The right user id with another token. The id is bound to the first token it was seen with,
    // so this claim is turned away.
    thief.send(proto::Hello{proto::kProtocolVersion, "revline", "test", "local", "4.5.6.7", "a-different-install-token"});
    thief.waitUntil([&] { return thief.closed(); });
    EXPECT_EQ(thief.closeCause(), Cause::IdentityTaken);
    auto owner = Player("4.5.6.7");  // its own token still works
    EXPECT_FALSE(owner->closed());
}

// A database or identity file the server cannot trust stops it at the start, and stays as it was.
TEST(ServerStart, RefusesADatabaseOrIdentityFileItCannotRead) {
    rl::test::TempFolder folder;
    const std::string garbage(3000, '\x5A');
    const auto garbageDb = folder.Write("garbage.db", garbage);
    const auto badIds = folder.Write("ids.txt", "user\tnot-a-digest\n");
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--db", garbageDb.string()}, "not a readable database"},
        {{"--db", folder.path().string()}, "not a regular file"},
        {{"--db", (folder.path() / "fresh.db").string(), "--identity-file", badIds.string()}, "not a binding"},
    };
    for (const auto& c : cases) {
        // The process is expected to end by itself, so it is started directly and not through
        // Boot(), which asserts that it keeps running.
        ServerProcess server(c.args);
        int code = -1;
        // Waits up to ten seconds, 1000 steps of 10 ms. A server that started in spite of the bad
        // file leaves the code at -1 and fails the check.
        for (int i = 0; i < 1000 && !server.exited(code); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(code, 1) << c.args[1];
        EXPECT_NE(server.log().find(c.says), std::string::npos) << server.log();
    }
    // Compares byte for byte: a refused file must not have been replaced by a new, empty database.
    std::ifstream in(garbageDb, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), garbage);
}

// The identity file of an older server is read once into the database and never written
// again: removed after the start, nothing at the stop needs it, and the bindings stay.
TEST_F(LiveServer, AnIdentityFileIsTakenIntoTheDatabaseAndNotWrittenAgain) {
    rl::test::TempFolder keep;
    const auto folder = keep.path() / "bindings";
    std::filesystem::create_directory(folder);
    const std::string file = (folder / "identities").string();
    // One binding per line: the user id, a tab and a digest of 64 characters. No token used here
    // belongs to it, so the id counts as taken for whoever asks.
    std::ofstream(file) << "4.5.6.8\t" << std::string(64, 'a') << "\n";
    const std::string db = (keep.path() / "server.db").string();
    Boot({"--identity-file", file, "--db", db});
    EXPECT_NE(server->log().find("1 of 1 bound user ids taken from"), std::string::npos) << server->log();
    // Takes away the whole folder while the server runs, so a later attempt to write the file
    // would either fail at the stop or bring the folder back.
    std::filesystem::remove_all(folder);
    auto player = Player("9.9.9.9");
    EXPECT_EQ(StopAndReadStats({player.get()})["cutOffByCause"]["Shutdown"], 1);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "nothing written back";
    // Started without the identity file, so the binding can only come from the database.
    Boot({"--db", db});
    WireClient thief(server->port());
    thief.send(proto::Hello{proto::kProtocolVersion, "revline", "test", "local", "4.5.6.8", "a-token-of-someone-else"});
    thief.waitUntil([&] { return thief.closed(); });
    EXPECT_EQ(thief.closeCause(), Cause::IdentityTaken) << "the imported binding holds";
}

TEST(ServerPaths, AnythingButARegularFileIsRefusedAndLeftAsItWas) {
    rl::test::TempFolder folder;
    const std::string fifo = (folder.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = (folder.path() / "huge").string();
    std::ofstream(huge) << "x";
    ASSERT_EQ(::truncate(huge.c_str(), 10LL << 30), 0);  // ten gigabytes, none of them on the disk
    const struct {
        // The arguments as typed on a command line, quotes included: '' is how a case passes an
        // empty path.
        std::string args;
        // 2 is for arguments that are refused as such, 1 for the oversized file, whose path is
        // acceptable but whose contents are not read.
        int code;
        std::string says;
    } cases[] = {
        {"--port-file " + fifo, 2, fifo + ": it is a FIFO, not a regular file; not replaced"},
        {"--port-file /dev/full", 2, "/dev/full: it is a device"},  // as root it used to replace the device
        {"--stats-file /dev/null", 2, "/dev/null: it is a device"},
        {"--identity-file /dev/zero", 2, "/dev/zero: it is a device"},
        {"--identity-file " + folder.path().string(), 2, "it is a folder"},
        {"--identity-file " + huge, 1, "cannot read the identity file " + huge + ": it is larger than"},
        {"--port-file ''", 2, "--port-file needs a path"},
        {"--quiet stray", 2, "unexpected argument \"stray\""},
    };
    for (const auto& c : cases) {
        // Port 0 lets the system choose a free one, so a port already in use cannot be the reason
        // for the exit.
        const auto [code, out] = RunServerToEnd("--port 0 " + c.args);
        EXPECT_EQ(code, c.code) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    }
    // The message alone does not prove the path was left alone, so the type on the disk is checked
    // as well: still a FIFO, and still a character device.
    struct stat info {};
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// ENet thins unreliable traffic whenever a reliable round trip comes back slower than the last, and
// nothing but reliable acknowledgements restores it: after a crowd joins, rider streams would lose
// updates for good. The server turns that off on its side and, by ENet's throttle command, on the
// client's side of every link.
TEST_F(LiveServer, RiderStreamsAreNotThinnedOnEitherSideOfALink) {
    Boot();
    auto player = Player("8.8.8.8");
    // The throttle command travels on the same connection, so after a full round trip the client
    // has had it and its own peer shows the new values.
    Sync(*player);
    ASSERT_NE(player->peer(), nullptr);
    // ENet takes this amount off the throttle when round trips get slower. With 0 there is nothing
    // to take off, and a throttle at full scale lets every unreliable packet through.
    EXPECT_EQ(player->peer()->packetThrottleDeceleration, 0u);
    EXPECT_EQ(player->peer()->packetThrottle, static_cast<enet_uint32>(ENET_PEER_PACKET_THROTTLE_SCALE));
}

// Adds the signal as a parameter to the same fixture, so that both ways of stopping are held to
// the same goodbye and the same counters.
class LiveServerStop : public LiveServer, public ::testing::WithParamInterface<int> {};

TEST_P(LiveServerStop, SaysGoodbyeAndWritesTheCounters) {
    Boot();
    Pair();
    // One relayed call gives the counters a known figure. Waiting for it ensures it was counted
    // before the stop.
    master->send(proto::CallRpc{1, "ReceiveRoomChatMessage", RpcTarget::AllViaServer, {std::string("gg")}});
    ASSERT_TRUE(opponent->waitFor<proto::RpcCalled>());
    const auto stats = StopAndReadStats({}, GetParam());
    ASSERT_TRUE(stats.is_object()) << server->log();
    EXPECT_EQ(stats["connections"]["accepted"], 2);
    EXPECT_EQ(stats["rooms"]["created"], 1);
    EXPECT_EQ(stats["messagesRelayed"], 2);  // the call, to both
    EXPECT_EQ(stats["cutOffByCause"]["Shutdown"], 2);
    // Each client must have received the goodbye message itself and also closed with the same
    // cause, so a player is told why the game ended and does not just lose the link.
    for (auto* c : {master.get(), opponent.get()}) {
        c->waitUntil([&] { return c->closed(); });
        EXPECT_EQ(c->closeCause(), Cause::Shutdown);
        EXPECT_EQ(c->waitFor<proto::Goodbye>()->cause, Cause::Shutdown);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, LiveServerStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

}  // namespace
}  // namespace rl::server::test

// Three revline-server nodes sharing one redis-server: the lobby lists every node's rooms, joins
// for a room elsewhere are redirected with a ticket, chat crosses nodes once and in order, and a
// node or Redis going away costs only what it must.
#include <gtest/gtest.h>

#include "ClusterFixture.h"
#include "platform/net/IdentityToken.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServiceSettingsSO.h"

namespace rl::server::test {
namespace {

using proto::Cause;

// Covers listing, then joining through a redirect, then racing, in that order: the last races need
// lobby3 and lobby2 to be in the rooms the loop took them into.
TEST_F(ClusterTest, RoomsAreListedEverywhereAndJoinedThroughARedirect) {
    Player host(port(1), "host"), friendHost(port(1), "friend-host");
    Player lobby2(port(2), "lobby2"), lobby3(port(3), "lobby3");
    // Both lobbies are joined and confirmed before the rooms exist, so the rooms have to reach
    // nodes 2 and 3 as updates and not in the first list.
    lobby2->send(proto::JoinLobby{});
    lobby3->send(proto::JoinLobby{});
    ASSERT_TRUE(lobby2->waitFor<proto::LobbyJoined>() && lobby3->waitFor<proto::LobbyJoined>());
    host->send(proto::CreateRoom{"public-1", true, 2});
    friendHost->send(proto::CreateRoom{"481516", false, 2});
    ASSERT_TRUE(host->waitFor<proto::RoomJoined>() && friendHost->waitFor<proto::RoomJoined>());
    EXPECT_TRUE(PumpUntil({&lobby2, &lobby3}, [&] { return Lists(*lobby2, "public-1") && Lists(*lobby3, "public-1"); }));
    // Asked after the public room has come through, so an empty list cannot make this pass.
    EXPECT_FALSE(Lists(*lobby2, "481516")) << "a friend room is never listed";

    // By name from node 3, by friend id from node 2: each is told where to go, then joins there.
    struct Case {
        Player* joiner;
        Player* owner;
        std::string room;
    } cases[] = {{&lobby3, &host, "public-1"}, {&lobby2, &friendHost, "481516"}};
    for (Case& c : cases) {
        (*c.joiner)->send(proto::JoinRoom{c.room});
        const auto to = (*c.joiner)->waitFor<proto::JoinRedirect>();
        ASSERT_TRUE(to) << c.room;
        EXPECT_EQ(PortOf(to->address), port(1));
        EXPECT_EQ(to->name, c.room);
        ASSERT_TRUE(Follow(*c.joiner, *to)) << c.room << nodes_[0]->log();
        EXPECT_TRUE((*c.owner)->waitFor<proto::PlayerEntered>()) << c.room;
    }

    // The same race on one node and through the redirect tells everyone the same things.
    Player soloHost(port(1), "solo-host"), soloJoiner(port(1), "solo-joiner");
    soloHost->send(proto::CreateRoom{"solo", false, 2});
    ASSERT_TRUE(soloHost->waitFor<proto::RoomJoined>());
    soloJoiner->send(proto::JoinRoom{"solo"});
    ASSERT_TRUE(soloJoiner->waitFor<proto::RoomJoined>());
    // The entry has to be in before Race() notes its starting totals; arriving later, it would
    // count as an answer to the first step and end up in the text.
    ASSERT_TRUE(soloHost->waitFor<proto::PlayerEntered>());
    // The solo pair is the yardstick. The texts can be equal because the host is sender 1 and the
    // joiner sender 2 in each room, and Race() leaves user ids and stream counts out.
    const auto alone = Race(soloHost, soloJoiner);
    EXPECT_EQ(Race(host, lobby3), alone);
    EXPECT_EQ(Race(friendHost, lobby2), alone);
    // Equal texts could also mean that no race passed any streams on; this rules that out.
    EXPECT_NE(std::find(alone.begin(), alone.end(), "opponent: streams arrived"), alone.end());
}

// The game's own room client, over ENet: the redirect is followed inside the client layer.
struct GameSide : RoomCallbacks {
    // Callbacks as words in the order they came. A redirect that showed through would leave a
    // "disconnected" or a second "connected" here.
    std::vector<std::string> seen;
    void OnConnectedToMaster() override { seen.push_back("connected"); }
    void OnDisconnected(DisconnectCause) override { seen.push_back("disconnected"); }
    void OnJoinedRoom() override { seen.push_back("joined"); }
    void OnJoinRoomFailed(RoomErrorCode, const std::string&) override { seen.push_back("join failed"); }
    void OnRoomPropertiesUpdate(const PropertyTable& changed) override {
        if (changed.count("Bets")) seen.push_back("bets");
    }
};

// Over ENet and over WebSocket alike: a WebSocket player is sent to the other node's WebSocket
// listener, into the room an ENet player made there.
TEST_F(ClusterTest, TheGamesRoomClientFollowsTheRedirectUnnoticed) {
    // Both cases enter at node 3 while the room is on node 1; just the transport differs. The room
    // name is also part of the host's and the rider's ids, so the second round uses fresh
    // identities.
    const struct {
        const char* room;
        ServerAddress entry;
    } cases[] = {
        {"535353", {"127.0.0.1", port(3), ServerScheme::Enet}},
        {"646464", {"127.0.0.1", wsPort(3), ServerScheme::Ws}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatServerAddress(c.entry));
        Player host(port(1), std::string("host-") + c.room);
        host->send(proto::CreateRoom{c.room, false, 2});
        ASSERT_TRUE(host->waitFor<proto::RoomJoined>());
        PumpFor({&host}, 0.2);

        RoomServiceSettingsSO settings;
        settings.AppIdRealtime = "revline";
        GameSide game;
        RoomClient client;
        client.AddCallbackTarget(&game);
        const std::string rider = std::string("rider-") + c.room;
        ASSERT_TRUE(client.ConnectTo(c.entry, settings, rider, IdentityToken::Generate()));
        // PumpUntil() knows only players, so this loop services the room client and the host side
        // by side. The condition is asked once more at the end, so the result reflects the state
        // when the time ran out.
        auto run = [&](const std::function<bool()>& done) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!done() && std::chrono::steady_clock::now() < end) {
                client.Service();
                host->pump(1);
            }
            return done();
        };
        ASSERT_TRUE(run([&] { return client.IsConnectedAndReady(); }));
        ASSERT_TRUE(client.JoinRoom(c.room));
        ASSERT_TRUE(run([&] { return client.InRoom(); })) << testing::PrintToString(game.seen) << nodes_[2]->log();
        EXPECT_EQ(client.roomName(), c.room);
        const auto entered = host->waitFor<proto::PlayerEntered>();
        ASSERT_TRUE(entered);
        EXPECT_EQ(entered->player.userId, rider);
        host->send(proto::SetProperties{{{"Bets", 500}}});
        // The last word is awaited and then the whole sequence compared: one connect, one join,
        // one change, with the move between nodes absent.
        EXPECT_TRUE(run([&] { return !game.seen.empty() && game.seen.back() == "bets"; }));
        EXPECT_EQ(game.seen, (std::vector<std::string>{"connected", "joined", "bets"}));
        const std::string to = c.entry.scheme == ServerScheme::Ws ? "ws://127.0.0.1:" + std::to_string(wsPort(1))
                                                                  : "127.0.0.1:" + std::to_string(port(1));
        EXPECT_NE(nodes_[2]->log().find(" to " + to), std::string::npos) << nodes_[2]->log();
        client.Disconnect();
        client.RemoveCallbackTarget(&game);
    }
}

// Tries the ticket in the wrong hands first and in the right ones after, which also shows that a
// refused attempt does not use it up.
TEST_F(ClusterTest, TicketsAreForOneJoinOfOnePlayer) {
    Player host(port(1), "host"), joiner(port(2), "joiner"), thief(port(3), "thief");
    host->send(proto::CreateRoom{"777001", false, 2});
    ASSERT_TRUE(host->waitFor<proto::RoomJoined>());
    PumpFor({&host}, 0.2);  // published
    joiner->send(proto::JoinRoom{"777001"});
    const auto to = joiner->waitFor<proto::JoinRedirect>();
    ASSERT_TRUE(to);

    // Someone else holding the ticket gets nowhere; nor does a made-up one.
    Player thiefThere(port(1), "thief");
    // The connection is on the node that holds the room, and name and ticket are the real ones;
    // the identity alone differs from the one redirected.
    thiefThere->send(proto::JoinWithTicket{to->name, to->ticket});
    EXPECT_EQ(thiefThere->waitFor<proto::JoinFailed>().value_or(proto::JoinFailed{}).cause, Cause::NotFound);
    Player guesser(port(1), "guesser");
    guesser->send(proto::JoinWithTicket{"777001", "00000000000000000000000000000000"});
    EXPECT_EQ(guesser->waitFor<proto::JoinFailed>().value_or(proto::JoinFailed{}).cause, Cause::NotFound);

    // The ticket was good for its holder once; a second use is refused.
    ASSERT_TRUE(Follow(joiner, *to));
    // Leaves the room first, so that the refusal is about the ticket and not about being in a room
    // already.
    joiner->send(proto::LeaveRoom{});
    ASSERT_TRUE(joiner->waitFor<proto::LeftRoom>());
    joiner->send(proto::JoinWithTicket{to->name, to->ticket});
    EXPECT_EQ(joiner->waitFor<proto::JoinFailed>().value_or(proto::JoinFailed{}).cause, Cause::NotFound);

    // A room nobody holds is not found anywhere; the identity bound on node 2 is known on node 3.
    thief->send(proto::JoinRoom{"no-such-room"});
    EXPECT_EQ(thief->waitFor<proto::JoinFailed>().value_or(proto::JoinFailed{}).cause, Cause::NotFound);
    // The listener's subscription is confirmed before the impostor speaks; otherwise the silence
    // checked at the end would prove nothing.
    thief->send(proto::ChatSubscribe{"WORLD", 0});
    ASSERT_TRUE(thief->waitFor<proto::ChatSubscribed>());
    // What an impostor says right behind its Hello is never heard under the stolen id.
    WireClient impostor(port(3));
    // A bare WireClient, because Player derives its token from the id. Here "joiner", first seen
    // on node 2 with "install-token-joiner", is claimed on node 3 with another token. The next two
    // messages go out without waiting for an answer to the Hello.
    impostor.send(proto::Hello{proto::kProtocolVersion, "revline", "test", "local", "joiner", "another-install-token"});
    impostor.send(proto::ChatSubscribe{"WORLD", 0});
    impostor.send(proto::ChatPublish{"WORLD", "forged"});
    impostor.waitUntil([&] { return impostor.closed(); });
    EXPECT_EQ(impostor.closeCause(), Cause::IdentityTaken);
    EXPECT_EQ(impostor.count<proto::Welcome>(), 0u);
    PumpFor({&thief}, 0.3);
    EXPECT_TRUE(thief->chatLines().empty());
}

// The two requests differ in visibility and node, so the name alone is what collides. No pause
// comes between them: the name has to be held cluster-wide by the time the first player hears
// RoomJoined.
TEST_F(ClusterTest, ARoomNameHeldByOneNodeIsTakenOnAll) {
    Player first(port(1), "first"), second(port(2), "second");
    first->send(proto::CreateRoom{"900100", false, 2});
    ASSERT_TRUE(first->waitFor<proto::RoomJoined>());
    second->send(proto::CreateRoom{"900100", true, 2});
    EXPECT_EQ(second->waitFor<proto::CreateFailed>().value_or(proto::CreateFailed{}).cause, Cause::NameTaken);
    // Once the room is gone its name is free again, on any node.
    first->send(proto::LeaveRoom{});
    ASSERT_TRUE(first->waitFor<proto::LeftRoom>());
    PumpFor({&first, &second}, 0.2);
    second->send(proto::CreateRoom{"900100", true, 2});
    const auto created = second->waitFor<proto::RoomJoined>();
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->created);
}

// Publishes from node 2 and compares complete lists on all three, so a lost, doubled or reordered
// line fails the same check.
TEST_F(ClusterTest, ChatReachesEveryNodeOnceInOrderWithOneHistory) {
    Player s1(port(1), "s1"), s2(port(2), "s2"), s3(port(3), "s3");
    const std::vector<Player*> all{&s1, &s2, &s3};
    for (Player* p : all) (*p)->send(proto::ChatSubscribe{"WORLD", 0});
    ASSERT_TRUE(PumpUntil(all, [&] {
        return std::all_of(all.begin(), all.end(), [](Player* p) { return !All<proto::ChatSubscribed>(**p).empty(); });
    }));
    std::vector<std::string> sent;
    for (int i = 0; i < 5; ++i) {
        sent.push_back("line " + std::to_string(i));
        s2->send(proto::ChatPublish{"WORLD", sent.back()});
    }
    auto texts = [](const WireClient& c) {
        std::vector<std::string> out;
        for (const auto& line : c.chatLines()) out.push_back(line.senderUserId + ": " + line.text);
        return out;
    };
    std::vector<std::string> expected;
    for (const auto& t : sent) expected.push_back("s2: " + t);
    // The result is not checked because the comparison below reports more: it prints what did
    // arrive. At least five lines end the wait, and the pumping after it gives a duplicate time to
    // show up.
    PumpUntil(all, [&] {
        return std::all_of(all.begin(), all.end(), [&](Player* p) { return texts(**p).size() >= sent.size(); });
    });
    PumpFor(all, 0.3);  // nothing more comes
    for (Player* p : all) EXPECT_EQ(texts(**p), expected) << p->userId;

    // Whoever subscribes, on whichever node, reads the same history.
    std::vector<std::vector<proto::ChatLine>> histories;
    // Each reader asks for up to 20 lines where five exist, so the full history should come back.
    // The histories are compared as whole ChatLine values and not just by text.
    for (int n = 1; n <= 3; ++n) {
        Player late(port(n), "late" + std::to_string(n));
        late->send(proto::ChatSubscribe{"WORLD", 20});
        const auto subscribed = late->waitFor<proto::ChatSubscribed>();
        ASSERT_TRUE(subscribed);
        histories.push_back(subscribed->history);
    }
    ASSERT_EQ(histories[0].size(), sent.size());
    EXPECT_EQ(histories[0].back().text, sent.back());
    EXPECT_EQ(histories[1], histories[0]);
    EXPECT_EQ(histories[2], histories[0]);
}

TEST_F(ClusterTest, AKilledNodeLeavesTheListAndANewOneTakesRooms) {
    Player doomed(port(1), "doomed"), master(port(2), "master"), opponent(port(2), "opponent");
    Player lobby3(port(3), "lobby3");
    doomed->send(proto::CreateRoom{"on-node-1", true, 2});
    master->send(proto::CreateRoom{"on-node-2", false, 2});
    ASSERT_TRUE(doomed->waitFor<proto::RoomJoined>() && master->waitFor<proto::RoomJoined>());
    opponent->send(proto::JoinRoom{"on-node-2"});
    ASSERT_TRUE(opponent->waitFor<proto::RoomJoined>());
    lobby3->send(proto::JoinLobby{});
    ASSERT_TRUE(PumpUntil({&lobby3, &doomed}, [&] { return Lists(*lobby3, "on-node-1"); }));

    // SIGKILL leaves the node no chance to sign off, so its room has to go by expiry, set to one
    // second through kNodeTtl. The wait below allows five.
    nodes_[0]->requestStop(SIGKILL);
    const std::vector<Player*> survivors{&lobby3, &master, &opponent};
    EXPECT_TRUE(PumpUntil(survivors, [&] { return !Lists(*lobby3, "on-node-1"); }, 5));
    // Asking by name has to fail as well; a redirect would send the player to a node that is gone.
    lobby3->send(proto::JoinRoom{"on-node-1"});
    EXPECT_EQ(lobby3->waitFor<proto::JoinFailed>().value_or(proto::JoinFailed{}).cause, Cause::NotFound);

    // The room on node 2 never noticed.
    master->send(proto::Ping{42});
    master->send(proto::CallRpc{1, "ReceiveRoomChatMessage", proto::RpcTarget::Others, {std::string("still here")}});
    EXPECT_TRUE(PumpUntil(survivors, [&] { return !All<proto::RpcCalled>(*opponent).empty(); }));
    EXPECT_TRUE(master->connected() && opponent->connected());

    // Joins under a new id while lobby3 keeps its old connection, so the list it already has must
    // pick up the newcomer's room.
    ServerProcess& fresh = startNode("node4");
    ASSERT_TRUE(fresh.running()) << fresh.log();
    Player newHost(fresh.port(), "new-host");
    newHost->send(proto::CreateRoom{"on-node-4", true, 2});
    ASSERT_TRUE(newHost->waitFor<proto::RoomJoined>());
    EXPECT_TRUE(PumpUntil({&lobby3, &newHost}, [&] { return Lists(*lobby3, "on-node-4"); }, 5));
}

// Walks through one outage in order: chat and listing work, Redis stops, the race goes on, Redis
// returns empty, and both work again on the connections the players had from the start.
TEST_F(ClusterTest, WithoutRedisNodesKeepTheirRacesAndRefuseCrossNodeJoins) {
    Player master(port(1), "master"), opponent(port(1), "opponent"), lobby2(port(2), "lobby2");
    master->send(proto::CreateRoom{"racing", true, 2});
    ASSERT_TRUE(master->waitFor<proto::RoomJoined>());
    opponent->send(proto::JoinRoom{"racing"});
    ASSERT_TRUE(opponent->waitFor<proto::RoomJoined>());
    ASSERT_TRUE(master->waitFor<proto::PlayerEntered>());
    lobby2->send(proto::JoinLobby{});
    Player reader(port(1), "reader"), writer(port(2), "writer");
    const std::vector<Player*> all{&master, &opponent, &lobby2, &reader, &writer};
    ASSERT_TRUE(PumpUntil(all, [&] { return Lists(*lobby2, "racing"); }));
    // Counts copies rather than looking for one, so a condition of exactly 1 does not hold when a
    // line is heard twice.
    auto heard = [&](const std::string& text) {
        const auto lines = reader->chatLines();
        return std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.text == text; });
    };
    reader->send(proto::ChatSubscribe{"WORLD", 0});
    writer->send(proto::ChatSubscribe{"WORLD", 0});
    ASSERT_TRUE(PumpUntil(all, [&] { return reader->count<proto::ChatSubscribed>() && writer->count<proto::ChatSubscribed>(); }));
    writer->send(proto::ChatPublish{"WORLD", "before"});
    ASSERT_TRUE(PumpUntil(all, [&] { return heard("before") == 1; }));

    // stop() returns once the process has ended; the half second lets the nodes notice the lost
    // connection before the join is tried.
    redis_.stop();
    PumpFor(all, 0.5);
    // A room on another node cannot be reached meanwhile, and the joiner hears why.
    lobby2->send(proto::JoinRoom{"racing"});
    // Unavailable and not NotFound: without Redis, node 2 cannot tell whether the room exists
    // elsewhere.
    EXPECT_EQ(lobby2->waitFor<proto::JoinFailed>().value_or(proto::JoinFailed{}).cause, Cause::Unavailable);
    // Far longer than any key lives: the race on node 1 still runs from start to result.
    PumpFor(all, 2.5);
    const auto race = Race(master, opponent);
    EXPECT_NE(std::find(race.begin(), race.end(), "opponent: streams arrived"), race.end());
    EXPECT_EQ(std::count_if(race.begin(), race.end(),
                            [](const std::string& l) { return l.find("OnReceivedDoneSignal") != std::string::npos; }),
              2);
    EXPECT_TRUE(master->connected() && opponent->connected() && lobby2->connected());

    // Back on the room screen: the room opens to joins again.
    master->send(proto::SetProperties{{{"Master_NetworkPackageData", std::string("{}")}}});

    ASSERT_TRUE(redis_.start());
    // Whole again: listed on node 2 again and the counts include node 1's players and room.
    EXPECT_TRUE(PumpUntil(all, [&] { return Lists(*lobby2, "racing"); }, 5)) << nodes_[0]->log() << nodes_[1]->log();
    // Redis came back empty; chat crosses the nodes again all the same.
    writer->send(proto::ChatPublish{"WORLD", "after"});
    EXPECT_TRUE(PumpUntil(all, [&] { return heard("after") == 1; }));
    Player counter(port(3), "counter");
    // Node 1 holds master, opponent and reader; with counter on node 3 that makes 4, the
    // threshold. Node 2's two players and counter would reach only 3.
    EXPECT_TRUE(PumpUntil({&counter, &master, &opponent}, [&] {
        const auto c = Last<proto::Counts>(*counter);
        const auto w = Last<proto::Welcome>(*counter);
        counter->send(proto::Ping{1});
        // Alone, node 3 would count its one player and no room.
        return (c && c->roomCount >= 1 && c->playersOnline >= 4) || (w && w->roomCount >= 1 && w->playersOnline >= 4);
    }, 5));
}

TEST_F(ClusterTest, AHungRedisIsLeftAndRejoined) {
    Player host(port(1), "host"), joiner(port(2), "joiner");
    const std::vector<Player*> both{&host, &joiner};
    // A stopped process keeps its sockets open, so the nodes see no error and can learn of the
    // hang only from answers that do not come.
    redis_.pause(true);
    PumpFor(both, 2.5);  // longer than a node waits for an answer
    host->send(proto::CreateRoom{"hung-1", false, 2});
    EXPECT_TRUE(host->waitFor<proto::RoomJoined>()) << "a node creates its rooms without Redis";
    redis_.pause(false);
    // Whole again: the room created meanwhile is found from the other node.
    EXPECT_TRUE(PumpUntil(both, [&] {
        // The condition doubles as a retry loop. With no refusal on record it sends the join; a
        // refusal makes the next round clear the messages, and the round after asks again, until a
        // redirect arrives or five seconds pass.
        if (joiner->count<proto::JoinRedirect>()) return true;
        if (joiner->count<proto::JoinFailed>() == 0) joiner->send(proto::JoinRoom{"hung-1"});
        else joiner->received.clear();
        PumpFor(both, 0.1);
        return false;
    }, 5)) << nodes_[1]->log();
}

}  // namespace
}  // namespace rl::server::test

namespace rl::server::test {
namespace {

TEST(ClusterOptions, BadSettingsAreRefusedWithAReason) {
    // Exit code 2 goes with settings that are refused as written, 1 with the one case that is well
    // formed but names a host that does not resolve; .invalid is reserved for that.
    const struct {
        const char* args;
        int code;
        // A part of the expected message. Many cases share code 2, so the text is what shows that
        // the right setting was named.
        const char* says;
    } cases[] = {
        {"--redis http://127.0.0.1:6379 --node-id a --public-address 127.0.0.1", 2, "redis://host:port"},
        {"--redis redis://127.0.0.1:99999 --node-id a --public-address 127.0.0.1", 2, "redis://host:port"},
        {"--redis redis://127.0.0.1:6379/x --node-id a --public-address 127.0.0.1", 2, "redis://host:port"},
        {"--redis redis://127.0.0.1:6379 --public-address 127.0.0.1", 2, "--node-id"},
        {"--redis redis://127.0.0.1:6379 --node-id 'a b' --public-address 127.0.0.1", 2, "--node-id"},
        {"--redis redis://127.0.0.1:6379 --node-id a", 2, "--public-address"},
        {"--redis redis://127.0.0.1:6379 --node-id a --public-address 127.0.0.1 --node-ttl 0", 2, "--node-ttl"},
        {"--redis redis://127.0.0.1:6379 --node-id a --public-address 127.0.0.1 --node-ttl 1e300", 2, "--node-ttl"},
        {"--redis redis://127.0.0.1:6379 --node-id a --public-address 127.0.0.1:99999", 2, "--public-address"},
        {"--redis redis://127.0.0.1:6379 --node-id a --public-address :abc", 2, "--public-address"},
        {"--redis redis://127.0.0.1:6379 --node-id a --public-address '[::1'", 2, "--public-address"},
        {"--redis redis://127.0.0.1:6379 --node-id a --public-address ::1", 2, "--public-address"},
        {"--redis redis://no-such-host.invalid:6379 --node-id a --public-address 127.0.0.1", 1, "cannot find"},
        {"--redis-sentinel 127.0.0.1:26379 --node-id a --public-address 127.0.0.1", 2, "with --redis-master"},
        {"--redis redis://127.0.0.1:6379 --redis-sentinel 127.0.0.1:26379 --redis-master m --node-id a "
         "--public-address 127.0.0.1", 2, "either --redis"},
        {"--redis-sentinel 127.0.0.1:26379,127.0.0.1 --redis-master m --node-id a --public-address 127.0.0.1", 2,
         "host:port[,host:port...]"},
        {"--redis-sentinel 127.0.0.1:26379 --redis-master 'a b' --node-id a --public-address 127.0.0.1", 2,
         "--redis-master is a name"},
    };
    for (const auto& c : cases) {
        const auto [code, out] = RunServerToEnd(std::string("--port 0 ") + c.args);
        EXPECT_EQ(code, c.code) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    }
}

// The players online as a client out of any room was last told (Welcome, then Counts).
std::optional<std::uint32_t> PlayersSeen(const WireClient& c) {
    // Searches back from the newest message, so a Counts received later beats the Welcome before
    // it; with neither yet, the result is empty and equals no number.
    for (auto it = c.received.rbegin(); it != c.received.rend(); ++it) {
        if (const auto* counts = std::get_if<proto::Counts>(&*it)) return counts->playersOnline;
        if (const auto* welcome = std::get_if<proto::Welcome>(&*it)) return welcome->playersOnline;
    }
    return std::nullopt;
}

TEST_F(ClusterTest, APlayerRedirectedToAnotherNodeCountsOnce) {
    Player host(port(2), "host-on-2");
    host->send(proto::CreateRoom{"away", false, 2});
    ASSERT_TRUE(host->waitFor<proto::RoomJoined>());
    // The game's two clients: the room client follows the redirect, the chat client stays.
    Player traveller(port(1), "traveller"), chatStays(port(1), "traveller");
    // The same id and token on two connections. This one stays on node 1 after the other has
    // moved, so two nodes hold the same player.
    chatStays->send(proto::ChatSubscribe{"WORLD", 0});
    traveller->send(proto::JoinRoom{"away"});
    const auto to = traveller->waitFor<proto::JoinRedirect>();
    ASSERT_TRUE(to);
    ASSERT_TRUE(Follow(traveller, *to)) << nodes_[1]->log();
    Player watcher(port(3), "watcher");

    // Three players: the host, the traveller (on two nodes) and the watcher; every node says so.
    std::vector<Player*> all{&host, &traveller, &chatStays, &watcher};
    // Four connections but three identities: adding up connections would give 4. A client that has
    // not been told a number yet compares unequal to 3, so the wait goes on.
    const auto settled = [&] { return PlayersSeen(*chatStays) == 3u && PlayersSeen(*watcher) == 3u; };
    EXPECT_TRUE(PumpUntil(all, settled, 10)) << "node 1 sees " << PlayersSeen(*chatStays).value_or(0) << ", node 3 sees "
                                              << PlayersSeen(*watcher).value_or(0);
    // And stays so over refreshes of every node.
    PumpFor(all, 2.5);
    EXPECT_TRUE(settled()) << "node 1 sees " << PlayersSeen(*chatStays).value_or(0) << ", node 3 sees "
                           << PlayersSeen(*watcher).value_or(0);
    Player late(port(2), "late");
    // The three from before and late itself make 4; counting the traveller on nodes 1 and 2
    // separately would give 5.
    EXPECT_EQ(PlayersSeen(*late), 4u) << "node 2, where the traveller's room is, counts it once too";
}

}  // namespace
}  // namespace rl::server::test

// The server core's sessions, lobby and rooms, driven through an in-memory transport.
#include "CoreFixture.h"

namespace rl::server::test {
namespace {

using proto::Cause;
using ServerRooms = CoreFixture;

TEST_F(ServerRooms, HelloIsCheckedBeforeAnythingElse) {
    // Starts from a Hello that would be accepted and spoils one field, so each row is refused for
    // that field alone.
    const auto hello = [](auto change) {
        proto::Hello h{proto::kProtocolVersion, "revline", "1.0", "eu", "9.9.9.9", "a-token-of-enough-length"};
        change(h);
        return h;
    };
    const struct {
        const char* what;
        proto::Hello hello;
        Cause cause;
    } cases[] = {
        {"old protocol", hello([](auto& h) { h.protocolVersion = 0; }), Cause::ProtocolVersion},
        {"a client from before redirects", hello([](auto& h) { h.protocolVersion = 1; }), Cause::ProtocolVersion},
        {"other game", hello([](auto& h) { h.applicationId = "other"; }), Cause::ApplicationId},
        {"no user id", hello([](auto& h) { h.userId = ""; }), Cause::HelloExpected},
        {"short token", hello([](auto& h) { h.token = "short"; }), Cause::HelloExpected},
        {"line break in the user id", hello([](auto& h) { h.userId = "1.2\nhello #9 admin"; }), Cause::HelloExpected},
    };
    for (const auto& c : cases) {
        // Each row needs a connection of its own, because the refused one is closed. Connect() is
        // no use here: it already says a valid Hello.
        const ConnId id = nextId++;
        core->onConnect(id, "10.1.0." + std::to_string(id));
        Send(id, c.hello);
        EXPECT_TRUE(Closed(id, c.cause)) << c.what;
        EXPECT_EQ(Last<proto::Goodbye>(id).cause, c.cause) << c.what;
    }
    EXPECT_EQ(core->playersOnline(), 0u);

    const ConnId early = nextId++;
    core->onConnect(early, "10.1.1.1");
    // Before its Hello a connection is not merely denied a request; it is closed.
    Send(early, proto::JoinLobby{});
    EXPECT_TRUE(Closed(early, Cause::HelloExpected)) << "a request before Hello";

    const ConnId twice = Connect("3.3.3.3");
    Send(twice, proto::Hello{});
    EXPECT_TRUE(Closed(twice, Cause::HelloExpected)) << "a second Hello";
}

TEST_F(ServerRooms, AUserIdStaysWithTheInstallThatFirstUsedIt) {
    const ConnId first = Connect("5.5.5.5");
    EXPECT_EQ(Last<proto::Welcome>(first).userId, "5.5.5.5");
    const ConnId sameInstall = Connect("5.5.5.5");  // the chat client of the same install
    EXPECT_FALSE(transport.closed.count(sameInstall));

    // Done by hand and not through Connect(), which brings the token that belongs to a user id;
    // here the same id comes with another token.
    const ConnId thief = nextId++;
    core->onConnect(thief, "10.9.9.9");
    Send(thief, proto::Hello{proto::kProtocolVersion, "revline", "1.0", "eu", "5.5.5.5", "another-install-token"});
    EXPECT_TRUE(Closed(thief, Cause::IdentityTaken));
}

TEST_F(ServerRooms, MaxCcuRefusesThePlayerOverTheLimit) {
    ServerConfig config;
    config.maxCcu = 2;
    Start(config);
    const ConnId a = Connect("1.0.0.1"), b = Connect("1.0.0.2"), c = Connect("1.0.0.3");
    EXPECT_FALSE(transport.closed.count(a));
    EXPECT_FALSE(transport.closed.count(b));
    EXPECT_TRUE(Closed(c, Cause::ServerFull));
    EXPECT_EQ(Last<proto::Welcome>(b).playersOnline, 2u);
    // A player's second connection (its chat client) is the same player, not one more.
    const ConnId chat = Connect("1.0.0.1");
    EXPECT_FALSE(transport.closed.count(chat));
    EXPECT_EQ(Last<proto::Welcome>(chat).playersOnline, 2u);
    core->onDisconnect(b);
    EXPECT_FALSE(transport.closed.count(Connect("1.0.0.4"))) << "a freed place is taken";
}

TEST_F(ServerRooms, PublicRoomsAreListedAndFriendRoomsAreNot) {
    const ConnId browser = Connect("7.7.7.7");
    Send(browser, proto::JoinLobby{});
    EXPECT_TRUE(Last<proto::RoomList>(browser).rooms.empty());

    const ConnId host = Connect("1.1.1.1"), friendHost = Connect("2.2.2.2");
    // The room's name is JSON text here, and the list has to hand it back unchanged, as the
    // comparison below demands.
    Send(host, proto::CreateRoom{R"({"Nt":3,"Na":"Ann","xeInd":2,"XeNa":"NULL"})", true, 2});
    Send(friendHost, proto::CreateRoom{"123456", false, 2});
    EXPECT_TRUE(Last<proto::RoomJoined>(host).created);
    EXPECT_EQ(Last<proto::RoomJoined>(friendHost).localActor, 1);
    // The list does not go out at once on a change, but when the clock has moved on; a little over
    // a second is enough for it.
    Advance(1.1);
    const auto list = Last<proto::RoomList>(browser).rooms;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (proto::RoomInfo{R"({"Nt":3,"Na":"Ann","xeInd":2,"XeNa":"NULL"})", 1, 2}));

    // The friend room is joined by its id even though nobody sees it.
    const ConnId guest = Connect("8.8.8.8");
    Send(guest, proto::JoinRoom{"123456"});
    const auto joined = Last<proto::RoomJoined>(guest);
    EXPECT_EQ(joined.localActor, 2);
    EXPECT_EQ(joined.masterActor, 1);
    EXPECT_EQ(joined.players.size(), 2u);
    EXPECT_EQ(Last<proto::PlayerEntered>(friendHost).player, (proto::Player{2, "8.8.8.8"}));

    Advance(2.1);
    // Four players are online: the browser, the two hosts and the guest. The friend room is
    // missing from the list but counted here, which makes two rooms.
    EXPECT_EQ(Last<proto::Counts>(browser), (proto::Counts{4, 2}));
}

TEST_F(ServerRooms, RoomListIsThrottledAndSentOnlyAfterAChange) {
    const ConnId browser = Connect("7.7.7.7");
    Send(browser, proto::JoinLobby{});
    for (int i = 0; i < 5; ++i) {
        const ConnId host = Connect("1.1.1." + std::to_string(i));
        Send(host, proto::CreateRoom{"room " + std::to_string(i), true, 2});
        Advance(0.1);
    }
    Advance(1.0);
    Advance(5.0);  // nothing changed since
    // Five rooms appear within half a second, yet at most three lists may arrive, one of them the
    // empty one sent on joining the lobby. A list is whole and not a difference, so the last one
    // holds all five rooms even though changes were merged.
    EXPECT_LE(Got<proto::RoomList>(browser).size(), 3u);
    EXPECT_EQ(Last<proto::RoomList>(browser).rooms.size(), 5u);
}

TEST_F(ServerRooms, CreateAndJoinFailWithTheirCauses) {
    // Fills both places of the room, so a third player's join meets RoomFull. The third player
    // stays outside any room through all its failures, or its later requests would meet
    // AlreadyInRoom as the master's does.
    Pair(true, "taken");
    const ConnId third = Connect("3.3.3.3");
    Send(third, proto::CreateRoom{"taken", true, 2});
    EXPECT_EQ(Last<proto::CreateFailed>(third).cause, Cause::NameTaken);
    Send(third, proto::CreateRoom{"", true, 2});
    EXPECT_EQ(Last<proto::CreateFailed>(third).cause, Cause::BadName);
    Send(third, proto::CreateRoom{"line\nbreak", true, 2});
    EXPECT_EQ(Last<proto::CreateFailed>(third).cause, Cause::BadName);
    Send(third, proto::CreateRoom{"big", true, 3});
    EXPECT_EQ(Last<proto::CreateFailed>(third).cause, Cause::OutOfRange);
    Send(third, proto::JoinRoom{"taken"});
    EXPECT_EQ(Last<proto::JoinFailed>(third).cause, Cause::RoomFull);
    Send(third, proto::JoinRoom{"nowhere"});
    EXPECT_EQ(Last<proto::JoinFailed>(third).cause, Cause::NotFound);
    Send(master, proto::CreateRoom{"second", true, 2});
    EXPECT_EQ(Last<proto::CreateFailed>(master).cause, Cause::AlreadyInRoom);
}

TEST_F(ServerRooms, LeavingTellsBothSidesAndTakesTheLeaversObjects) {
    Pair();
    Send(opponent, proto::Instantiate{2001, "Game Play Object/Network Player Object", {}, 0});
    ASSERT_EQ(Got<proto::Instantiated>(master).size(), 1u);
    Send(opponent, proto::LeaveRoom{});
    EXPECT_EQ(Last<proto::LeftRoom>(opponent).cause, Cause::None);
    EXPECT_EQ(Last<proto::Destroyed>(master).viewId, 2001);
    EXPECT_EQ(Last<proto::PlayerLeft>(master).actor, 2);
    // The leaver hears LeftRoom about itself; PlayerLeft is for those who stay.
    EXPECT_TRUE(Got<proto::PlayerLeft>(opponent).empty());

    // A disconnect is a leave as well, and the empty room goes.
    core->onDisconnect(master);
    EXPECT_EQ(core->roomCount(), 0u);
}

// A game that died without its goodbye still holds its room until the transport gives up on
// it; the same player back on a new connection gets the room's name at once.
TEST_F(ServerRooms, APlayerBackOnANewConnectionFreesTheRoomItsEarlierOneHeld) {
    const ConnId before = Connect("1.1.1.1");
    Send(before, proto::CreateRoom{"Rider's room", true, 2});
    ASSERT_EQ(core->roomCount(), 1u);
    // onDisconnect is not called for the earlier connection, so the server still has two live ones
    // with the same user id. It has to put the earlier one out of its room before the name is
    // checked, or the create would fail with NameTaken.
    const ConnId again = Connect("1.1.1.1");  // the same install, after a crash
    Send(again, proto::CreateRoom{"Rider's room", true, 2});
    EXPECT_TRUE(Got<proto::CreateFailed>(again).empty()) << "NameTaken";
    EXPECT_EQ(Last<proto::RoomJoined>(again).name, "Rider's room");
    EXPECT_EQ(Last<proto::LeftRoom>(before).cause, Cause::ClientLeft);
    // The old room is gone and the new one took its place, so the count stays at one.
    EXPECT_EQ(core->roomCount(), 1u);

    // Another player's connection never takes a room from someone else.
    const ConnId stranger = Connect("5.5.5.5");
    Send(stranger, proto::CreateRoom{"Rider's room", true, 2});
    EXPECT_EQ(Last<proto::CreateFailed>(stranger).cause, Cause::NameTaken);
    EXPECT_TRUE(Got<proto::LeftRoom>(again).empty());
}

TEST_F(ServerRooms, ARoomWhoseMasterLeftTakesNoOneNew) {
    Pair(true, "orphan");
    // The opponent is still inside and one place is free, so neither a missing nor a full room
    // explains the refusal: without its master the room is closed.
    Send(master, proto::LeaveRoom{});
    const ConnId late = Connect("4.4.4.4");
    Send(late, proto::JoinRoom{"orphan"});
    EXPECT_EQ(Last<proto::JoinFailed>(late).cause, Cause::RoomClosed);
}

TEST_F(ServerRooms, FriendRoomGuessesFromOneAddressRunOut) {
    const ConnId host = Connect("1.1.1.1");
    Send(host, proto::CreateRoom{"654321", false, 2});
    const ConnId guesser = Connect("6.6.6.6", "192.168.0.9");
    int notFound = 0;
    for (int i = 0; i < 30; ++i) {
        Send(guesser, proto::JoinRoom{std::to_string(100000 + i)});
        Advance(0.6);  // slow enough for the join rate limit, far too quick for guessing
        // Adds one for each answer that still says NotFound. The 30 guesses run from 100000 to
        // 100029 and do not hit 654321, so a count below 20 means that the others got another
        // cause.
        notFound += Got<proto::JoinFailed>(guesser).back().cause == Cause::NotFound;
    }
    EXPECT_LT(notFound, 20);
    // Even the right id is not answered now.
    Send(guesser, proto::JoinRoom{"654321"});
    EXPECT_EQ(Last<proto::JoinFailed>(guesser).cause, Cause::TooManyGuesses);
}

TEST_F(ServerRooms, ShutdownSaysGoodbyeToEveryone) {
    Pair();
    // A connection in no room at all, so the goodbye cannot depend on being in one.
    const ConnId idle = Connect("3.3.3.3");
    core->shutdown();
    for (ConnId id : {master, opponent, idle}) {
        EXPECT_TRUE(Closed(id, Cause::Shutdown));
        EXPECT_EQ(Last<proto::Goodbye>(id).cause, Cause::Shutdown);
    }
    EXPECT_EQ(core->connectionCount(), 0u);
    EXPECT_EQ(core->stats().cutOffByCause.at("Shutdown"), 3u);
}

}  // namespace
}  // namespace rl::server::test

// The room client against the server's own core: every operation the online game calls and
// every notification it relies on, in the order it relies on.
#include <gtest/gtest.h>

#include "LoopbackFixture.h"

namespace rl {
namespace {

using RoomService = test::LoopbackFixture;
const char* kRider = "Game Play Object/Network Player Object";
// Three bools and five floats in the order the server accepts for this object; it drops a stream
// of another shape, as a test below shows with {1.f}.
const StreamValues kRiderState{true, false, 0.5f, false, 0.25f, 88.f, 1.f, 0.1f};

TEST_F(RoomService, ConnectingBindsTheIdentityAndCountsThePlayers) {
    // AddPlayer returns with the client connected and its notification logged. The reference stays
    // in use while more players are added.
    auto& a = AddPlayer("alice");
    EXPECT_EQ(a.log.seen, std::vector<std::string>{"connected"});
    EXPECT_EQ(a.client->userId(), "alice");
    EXPECT_EQ(a.client->CountOfPlayers(), 1);
    auto& b = AddPlayer("bob");
    // A newcomer learns the current count when it connects. Players already there keep their old
    // number until the next round of counts.
    EXPECT_EQ(b.client->CountOfPlayers(), 2);
    Advance(2.5);  // counts go out to everyone outside rooms now and then
    EXPECT_EQ(a.client->CountOfPlayers(), 2);
}

TEST_F(RoomService, RefusedConnectionsReportTheirCause) {
    auto& a = AddPlayer("alice");
    // Another install with alice's id.
    auto& thief = AddPlayer("thief", false);
    // The user id is the same and only the token differs, so it is the token that tells the owner
    // of an id from someone else. Alice keeps her connection and is still there for the shutdown
    // below.
    thief.client->ConnectTo({"loopback", 1}, settings, "alice", "another-install-token-0123456789");
    Settle();
    EXPECT_EQ(thief.log.cause, DisconnectCause::IdentityTaken);
    EXPECT_FALSE(thief.client->IsConnected());
    // Another game.
    auto& stranger = AddPlayer("stranger", false);
    // A copy, so the other players' settings keep the right app id.
    RoomServiceSettingsSO other = settings;
    other.AppIdRealtime = "another-game";
    stranger.client->ConnectTo({"loopback", 1}, other, "stranger", "token-of-stranger-0123456789");
    Settle();
    EXPECT_EQ(stranger.log.cause, DisconnectCause::InvalidAppId);
    // The server going away.
    service->Shutdown();
    Settle();
    EXPECT_EQ(a.log.cause, DisconnectCause::ServerShutdown);
    EXPECT_EQ(a.client->state(), ClientState::Disconnected);
}

TEST_F(RoomService, PublicRoomsAreListedFriendRoomsJoinByIdAndFailuresSayWhy) {
    // Each player has a part: one watches the lobby, one opens a public room, one opens a room to
    // be joined by its id, and the last one collects the failures.
    auto& browser = AddPlayer("browser");
    auto& host = AddPlayer("host");
    auto& friendHost = AddPlayer("friend");
    auto& late = AddPlayer("late");
    ASSERT_TRUE(browser.client->JoinLobby());
    Settle();
    EXPECT_TRUE(browser.log.Saw("lobby"));
    // The raw string holds JSON with an escaped quote. The list must give back exactly this text,
    // since a room is joined by its full name.
    const std::string publicName = R"({"Nt":3,"Na":"Ho\"st","xeInd":2,"XeNa":"NULL"})";
    ASSERT_TRUE(host.client->CreateRoom(publicName, RoomOptions{2, true, true}));
    // The second option is false, which keeps this room out of the lobby's list. It can still be
    // joined by anyone who knows the name.
    ASSERT_TRUE(friendHost.client->CreateRoom("123456", RoomOptions{2, false, true}));
    Settle();
    EXPECT_EQ(host.log.seen, (std::vector<std::string>{"connected", "created", "joined"}));
    EXPECT_TRUE(host.client->IsMasterClient());
    Advance(1.1);
    // Two rooms exist at this point but only the public one is listed.
    ASSERT_EQ(browser.client->roomList().size(), 1u);
    EXPECT_EQ(browser.client->roomList()[0].name, publicName);
    EXPECT_EQ(browser.client->roomList()[0].playerCount, 1);
    EXPECT_EQ(browser.client->roomList()[0].maxPlayers, 2);

    // The browser goes straight from the lobby into the unlisted room, where it becomes actor 2
    // and the friend stays master.
    ASSERT_TRUE(browser.client->JoinRoom("123456"));
    Settle();
    EXPECT_TRUE(browser.log.Saw("joined"));
    EXPECT_FALSE(browser.client->IsMasterClient());
    EXPECT_EQ(browser.client->players().size(), 2u);
    EXPECT_EQ(browser.client->MasterClient()->userId, "friend");
    EXPECT_TRUE(friendHost.log.Saw("entered:2"));

    // The rows rely on what was set up above: "123456" already holds the friend and the browser
    // with room for two, and the host still has the public name in use.
    const struct {
        const char* what;
        bool create;
        std::string name;
        RoomErrorCode expected;
    } failures[] = {
        {"a third player", false, "123456", RoomErrorCode::Full},
        {"a taken name", true, publicName, RoomErrorCode::NameTaken},
        {"a room that is not there", false, "654321", RoomErrorCode::NotFound},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        // Reset each time, so that a failure left from the previous row cannot pass for this one.
        late.log.failure = RoomErrorCode::None;
        // True means only that the request went out. The refusal comes from the server and is seen
        // after Settle.
        ASSERT_TRUE(f.create ? late.client->CreateRoom(f.name, RoomOptions{}) : late.client->JoinRoom(f.name));
        Settle();
        EXPECT_EQ(late.log.failure, f.expected);
        EXPECT_FALSE(late.client->InRoom());
        EXPECT_TRUE(late.client->IsConnectedAndReady()) << "a failure leaves the client free to try again";
        Advance(1.0);  // joins are rate limited
    }
}

TEST_F(RoomService, LeavingTellsTheLeaverAndTheOneWhoStays) {
    auto& master = AddPlayer("m");
    auto& opponent = AddPlayer("o");
    // Pair puts both into one room, the first as actor 1 and master, and leaves their logs empty,
    // so the lists below hold only what the leaving causes.
    Pair(master, opponent);
    ASSERT_TRUE(opponent.client->LeaveRoom());
    Settle();
    EXPECT_EQ(opponent.log.seen, std::vector<std::string>{"left"});
    EXPECT_EQ(master.log.seen, std::vector<std::string>{"player-left:2"});
    // The leaver is back where it was after connecting and could create or join again.
    EXPECT_EQ(opponent.client->state(), ClientState::ConnectedToMaster);
    EXPECT_EQ(master.client->players().size(), 1u);
}

TEST_F(RoomService, PropertyBatchesReachBothInOneOrderAndTheWholeSetOnJoin) {
    auto& master = AddPlayer("m");
    auto& opponent = AddPlayer("o");
    // Done by hand instead of with Pair, because the opponent has to join after the properties are
    // set.
    ASSERT_TRUE(master.client->CreateRoom("duel", RoomOptions{2, false, true}));
    Settle();
    ASSERT_TRUE(master.client->SetCustomProperties({{"Master_NetworkPackageData", std::string("{}")},
                                                   {"TrackIndex", int32_t(1)},
                                                   {"DistanceIndex", int32_t(1)},
                                                   {"Bets", int32_t(0)}}));
    EXPECT_EQ(master.client->RoomProperty("Bets"), nullptr) << "applied only once reported";
    Settle();
    ASSERT_NE(master.client->RoomProperty("Bets"), nullptr);
    ASSERT_TRUE(opponent.client->JoinRoom("duel"));
    Settle();
    // The joiner never saw the change itself; it gets the table as it stands along with the join.
    EXPECT_EQ(opponent.client->roomProperties(), master.client->roomProperties()) << "the whole set on join";

    master.log.seen.clear();
    opponent.log.seen.clear();
    // Both write before either hears from the server, so the server alone fixes the order. Each
    // batch arrives whole, as one notification. The names in the log are sorted, which is why
    // InGame_IsOcReady comes first although it was sent second.
    master.client->SetCustomProperties({{"Bets", int32_t(500)}, {"InRoom_IsOcReady", false}});
    opponent.client->SetCustomProperties({{"Oc_NetworkPackageData", std::string("{}")}, {"InGame_IsOcReady", false}});
    Settle();
    EXPECT_EQ(master.log.seen, opponent.log.seen);
    EXPECT_EQ(master.log.seen, (std::vector<std::string>{"props:Bets,InRoom_IsOcReady", "props:InGame_IsOcReady,Oc_NetworkPackageData"}));

    // A batch with one refused change changes nothing at all.
    opponent.client->SetCustomProperties({{"InRoom_IsOcReady", true}, {"Bets", int32_t(9)}});
    Settle();
    EXPECT_EQ(opponent.log.refused, std::vector<std::string>{"SetProperties:NotAllowed"});
    EXPECT_EQ(std::get<bool>(*master.client->RoomProperty("InRoom_IsOcReady")), false);
    EXPECT_EQ(std::get<int32_t>(*master.client->RoomProperty("Bets")), 500);
}

TEST_F(RoomService, RemoteCallsReachTheTargetsTheyName) {
    auto& master = AddPlayer("m");
    auto& opponent = AddPlayer("o");
    Pair(master, opponent);
    // The first list is what ran at the sender inside RPC, the second what it has after the server
    // was serviced. For All the two are equal, so the server does not send the call back to its
    // sender. For AllViaServer the entry appears only in the second.
    const struct {
        RpcTarget target;
        std::vector<std::string> atSenderBeforeService, atSender, atOther;
    } cases[] = {
        {RpcTarget::All, {"ReceiveRoomChatMessage@1=all"}, {"ReceiveRoomChatMessage@1=all"}, {"ReceiveRoomChatMessage@1=all"}},
        {RpcTarget::Others, {}, {}, {"ReceiveRoomChatMessage@1=others"}},
        {RpcTarget::AllViaServer, {}, {"ReceiveRoomChatMessage@1=via"}, {"ReceiveRoomChatMessage@1=via"}},
    };
    for (const auto& c : cases) {
        master.log.calls.clear();
        opponent.log.calls.clear();
        const std::string text = c.target == RpcTarget::All ? "all" : c.target == RpcTarget::Others ? "others" : "via";
        ASSERT_TRUE(master.client->RPC(1, "ReceiveRoomChatMessage", c.target, {text}));
        // Checked before Settle, because afterwards a call that ran here cannot be told from one
        // that came back.
        EXPECT_EQ(master.log.calls, c.atSenderBeforeService) << text;
        Settle();
        EXPECT_EQ(master.log.calls, c.atSender) << text;
        EXPECT_EQ(opponent.log.calls, c.atOther) << text;
    }
    // A call the rules do not know is refused and reaches nobody.
    opponent.client->RPC(1, "NoSuchCall", RpcTarget::AllViaServer);
    Settle();
    EXPECT_EQ(opponent.log.refused, std::vector<std::string>{"CallRpc:UnknownMethod"});
    // The one entry is left from the AllViaServer case, since the calls were last cleared before
    // it.
    EXPECT_TRUE(master.log.calls.size() == 1);
}

TEST_F(RoomService, NetworkedObjectsStreamToTheOtherAndGoWithTheirOwner) {
    auto& master = AddPlayer("m");
    auto& opponent = AddPlayer("o");
    Pair(master, opponent);
    const auto rider = opponent.client->Instantiate(kRider, Vec3(0.f, 0.f, 3.f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(rider);
    // The id falls in the block of actor 2, the opponent, without the server having answered yet.
    EXPECT_EQ(rider->viewId / RoomClient::kViewIdsPerActor, 2);
    Settle();
    // The creator has its object from the return value; the other side learns of it from this
    // notification.
    EXPECT_EQ(master.log.seen, std::vector<std::string>{"object:" + std::to_string(rider->viewId)});
    EXPECT_EQ(master.client->OwnerOf(rider->viewId), 2);
    EXPECT_FALSE(master.client->IsMine(rider->viewId));
    // Streams and transforms go to whatever is attached to the view, so this has to come before
    // the opponent writes.
    master.client->AttachView(rider->viewId, &master.log);

    ASSERT_TRUE(opponent.client->WriteStream(rider->viewId, kRiderState));
    ASSERT_TRUE(opponent.client->WriteTransform(rider->viewId, Vec3(0.f, 0.f, 4.f), Quat(1, 0, 0, 0)));
    Settle();
    ASSERT_EQ(master.log.streams.size(), 1u);
    EXPECT_EQ(master.log.streams[0], kRiderState);
    ASSERT_EQ(master.log.positions.size(), 1u);
    EXPECT_EQ(master.log.positions[0], Vec3(0.f, 0.f, 4.f));

    // A stream of the wrong shape is dropped by the server; the other never sees it.
    opponent.client->WriteStream(rider->viewId, {1.f});
    Settle();
    EXPECT_EQ(master.log.streams.size(), 1u);

    // The owner's call on its own object reaches the other.
    opponent.client->RPC(rider->viewId, "ReceiveFalldownRPC", RpcTarget::Others);
    Settle();
    EXPECT_EQ(master.log.calls, std::vector<std::string>{"ReceiveFalldownRPC@2"});

    // The owner leaves: its rider goes for the one who stays, before the departure.
    master.log.seen.clear();
    opponent.client->LeaveRoom();
    Settle();
    EXPECT_EQ(master.log.seen, (std::vector<std::string>{"object-gone:" + std::to_string(rider->viewId), "player-left:2"}));
    EXPECT_TRUE(master.client->objects().empty());
}

TEST_F(RoomService, DestroyingOurObjectRemovesItForTheOther) {
    auto& master = AddPlayer("m");
    auto& opponent = AddPlayer("o");
    Pair(master, opponent);
    const auto crash = master.client->Instantiate("Game Play Object/Falldown Xe Object", Vec3(0.f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(crash);
    Settle();
    ASSERT_TRUE(opponent.client->objects().count(crash->viewId));
    // Refused by the client itself, so the object is still there for its owner to destroy.
    EXPECT_FALSE(opponent.client->Destroy(crash->viewId)) << "not the opponent's to destroy";
    ASSERT_TRUE(master.client->Destroy(crash->viewId));
    Settle();
    EXPECT_FALSE(opponent.client->objects().count(crash->viewId));
    EXPECT_TRUE(opponent.log.Saw("object-gone:" + std::to_string(crash->viewId)));
}

TEST_F(RoomService, DisconnectingByChoiceIsReportedAsSuch) {
    auto& master = AddPlayer("m");
    auto& opponent = AddPlayer("o");
    Pair(master, opponent);
    // The master is actor 1, and the one who stays hears of a disconnect in the same way as of a
    // player leaving the room.
    master.client->Disconnect();
    Settle();
    EXPECT_EQ(master.log.cause, DisconnectCause::DisconnectByClientLogic);
    EXPECT_TRUE(opponent.log.Saw("player-left:1"));
}

TEST_F(RoomService, PingsComeBack) {
    struct Pongs : RoomCallbacks {
        std::vector<uint32_t> got;
        void OnPong(uint32_t t) override { got.push_back(t); }
    } pongs;
    auto& a = AddPlayer("a");
    a.client->AddCallbackTarget(&pongs);
    // The number is returned unchanged, so a caller can match a pong to its ping.
    ASSERT_TRUE(a.client->Ping(7));
    Settle();
    EXPECT_EQ(pongs.got, std::vector<uint32_t>{7});
    // The target is a local and goes away before the client does, so it must be taken off here or
    // the client would keep a dangling pointer.
    a.client->RemoveCallbackTarget(&pongs);
}

}  // namespace
}  // namespace rl

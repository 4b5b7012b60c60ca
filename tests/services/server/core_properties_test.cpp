// Room properties and remote calls in the server core: who may write what, atomic batches, one
// order for everyone, echo rules and the race rules of a round.
#include "CoreFixture.h"

namespace rl::server::test {
namespace {

using proto::Cause;
using proto::RpcTarget;
using ServerRoomRules = CoreFixture;

const std::string kSnapshot = R"({"AuthValues":"1.1.1.1","playerName":"Ann","nationIndex":0,"xeIndex":0})";

// The rows share one room, which Pair() sets up once, so an accepted value stays in place for the
// rows after it. Each row is judged twice: the writer must see the expected cause, and the other
// player must see a change exactly when that cause is None.
TEST_F(ServerRoomRules, KeysAreWrittenOnlyByTheirRole) {
    const struct {
        const char* what;
        bool byMaster;
        proto::Property change;
        Cause cause;
    } cases[] = {
        {"master sets the stake", true, {"Bets", 500}, Cause::None},
        {"opponent sets the stake", false, {"Bets", 500}, Cause::NotAllowed},
        {"opponent writes the master's snapshot", false, {"Master_NetworkPackageData", kSnapshot}, Cause::NotAllowed},
        {"opponent readies", false, {"InRoom_IsOcReady", true}, Cause::None},
        {"master readies for the opponent", true, {"InRoom_IsOcReady", true}, Cause::NotAllowed},
        {"master clears the opponent's readiness", true, {"InRoom_IsOcReady", false}, Cause::None},
        {"master clears the opponent's snapshot", true, {"Oc_NetworkPackageData", std::string()}, Cause::None},
        {"master writes a snapshot for the opponent", true, {"Oc_NetworkPackageData", kSnapshot}, Cause::NotAllowed},
        {"unknown key", true, {"Gold", 1}, Cause::UnknownKey},
        {"stake as text", true, {"Bets", std::string("500")}, Cause::WrongType},
        {"negative stake", true, {"Bets", -5}, Cause::OutOfRange},
        {"stake over the highest", true, {"Bets", 100001}, Cause::OutOfRange},
        {"the highest stake", true, {"Bets", 100000}, Cause::None},
        {"track past the list", true, {"TrackIndex", 4}, Cause::OutOfRange},
        {"last track", true, {"TrackIndex", 3}, Cause::None},
        {"time of day 3", true, {"DaytimeValue", 3}, Cause::OutOfRange},
        {"distance past the list", true, {"DistanceIndex", 4}, Cause::OutOfRange},
        {"race readiness outside a race", false, {"InGame_IsOcReady", true}, Cause::NotRacing},
    };
    Pair();
    for (const auto& c : cases) {
        // Without this a PropertiesChanged from an accepted row would still be waiting, and a
        // refused row after it would look delivered, as with the opponent's stake right after the
        // master's.
        Clear();
        const ConnId writer = c.byMaster ? master : opponent;
        Write(writer, {c.change});
        EXPECT_EQ(LastDenied(writer), c.cause) << c.what;
        const bool delivered = !Got<proto::PropertiesChanged>(c.byMaster ? opponent : master).empty();
        EXPECT_EQ(delivered, c.cause == Cause::None) << c.what;
    }
}

TEST_F(ServerRoomRules, ABatchIsAppliedWhole) {
    Pair();
    // The unknown key comes after two valid changes, so applying them one by one until the first
    // failure would already have changed the stake and the distance.
    Write(master, {{"Bets", 100}, {"DistanceIndex", 2}, {"Gold", 1}});
    EXPECT_EQ(LastDenied(master), Cause::UnknownKey);
    EXPECT_TRUE(Got<proto::PropertiesChanged>(opponent).empty());

    Write(master, {{"Bets", 100}, {"DistanceIndex", 2}});
    const auto mine = Last<proto::PropertiesChanged>(master), theirs = Last<proto::PropertiesChanged>(opponent);
    EXPECT_EQ(mine, theirs) << "the writer gets the same report as the other";
    EXPECT_EQ(mine.writer, 1);
    // Still 1 after two batches: the refused one used up no number, and the two changes of the
    // accepted one share theirs.
    EXPECT_EQ(mine.revision, 1u);
    EXPECT_EQ(mine.changes.size(), 2u);

    // A newcomer gets the whole set with its revision.
    Send(opponent, proto::LeaveRoom{});
    const ConnId newcomer = Connect("3.3.3.3");
    Send(newcomer, proto::JoinRoom{"duel"});
    const auto joined = Last<proto::RoomJoined>(newcomer);
    EXPECT_EQ(joined.revision, 1u);
    EXPECT_EQ(joined.properties, (std::vector<proto::Property>{{"Bets", 100}, {"DistanceIndex", 2}}));
}

TEST_F(ServerRoomRules, ASnapshotCarriesTheWritersOwnIdentity) {
    Pair();
    Write(opponent, {{"Oc_NetworkPackageData", std::string(R"({"AuthValues":"1.1.1.1","playerName":"Fake"})")}});
    const auto change = Last<proto::PropertiesChanged>(master).changes.at(0);
    EXPECT_EQ(std::get<std::string>(change.value), R"({"AuthValues":"2.2.2.2","playerName":"Fake"})");
}

// For the server, Others and AllLocalFirst come out the same: the call goes to the other member
// and no copy returns to the caller. AllViaServer is the one that also sends the caller its own
// call.
TEST_F(ServerRoomRules, CallsReachTheMembersTheirTargetNames) {
    Pair();
    const struct {
        RpcTarget target;
        bool senderGets, otherGets;
    } cases[] = {
        {RpcTarget::AllViaServer, true, true},
        {RpcTarget::Others, false, true},
        {RpcTarget::AllLocalFirst, false, true},
    };
    for (const auto& c : cases) {
        Clear();
        Call(opponent, "ReceiveRoomChatMessage", c.target, {std::string("hi")});
        EXPECT_EQ(Got<proto::RpcCalled>(opponent).size(), c.senderGets ? 1u : 0u);
        ASSERT_EQ(Got<proto::RpcCalled>(master).size(), c.otherGets ? 1u : 0u);
        EXPECT_EQ(Last<proto::RpcCalled>(master).sender, 2) << "stamped with the caller's actor";
    }
}

TEST_F(ServerRoomRules, CallsOutsideTheTableOrOnOthersViewsAreRefused) {
    Pair();
    Send(opponent, proto::Instantiate{2001, "Game Play Object/Network Player Object", {}, 0});
    const struct {
        const char* what;
        ConnId* caller;
        std::string method;
        std::vector<proto::Value> args;
        // View 1 is where the room's own calls are addressed, 2001 is the opponent's rider created
        // above, and 1005 is a number nobody has instantiated. A chat message with valid arguments
        // is still refused on 2001, so a method is tied to its kind of view.
        std::int32_t viewId;
        Cause cause;
    } cases[] = {
        {"unknown method", &opponent, "GiveCoins", {}, 1, Cause::UnknownMethod},
        {"missing argument", &opponent, "ReceiveRoomChatMessage", {}, 1, Cause::BadArguments},
        {"argument of another type", &opponent, "ReceiveRoomChatMessage", {7}, 1, Cause::BadArguments},
        {"scene call on an object view", &opponent, "ReceiveRoomChatMessage", {std::string("x")}, 2001, Cause::UnknownView},
        {"fall on someone else's rider", &master, "ReceiveFalldownRPC", {}, 2001, Cause::NotOwner},
        {"fall on a view nobody has", &master, "ReceiveFalldownRPC", {}, 1005, Cause::UnknownView},
        {"the opponent kicks", &opponent, "ReceiveKickSignal", {}, 1, Cause::NotAllowed},
        {"fall on its own rider", &opponent, "ReceiveFalldownRPC", {}, 2001, Cause::None},
    };
    for (const auto& c : cases) {
        Clear();
        Call(*c.caller, c.method, RpcTarget::Others, c.args, c.viewId);
        EXPECT_EQ(LastDenied(*c.caller), c.cause) << c.what;
        const ConnId other = *c.caller == master ? opponent : master;
        EXPECT_EQ(Got<proto::RpcCalled>(other).empty(), c.cause != Cause::None) << c.what;
    }
}

// The rows build on each other: the second is refused as ViewTaken only because the first has
// already created 2001. The opponent is actor 2 and has 2001 and 2003 accepted, while 1001 belongs
// to the master and 5 to the scene.
TEST_F(ServerRoomRules, ObjectsComeFromTheCreatorsRangeAndTheTemplateList) {
    Pair();
    const struct {
        const char* what;
        std::int32_t viewId;
        std::string templatePath;
        Cause cause;
    } cases[] = {
        {"own range", 2001, "Game Play Object/Network Player Object", Cause::None},
        {"same id again", 2001, "Game Play Object/Falldown Xe Object", Cause::ViewTaken},
        {"the master's range", 1001, "Game Play Object/Falldown Xe Object", Cause::NotOwner},
        {"a scene view", 5, "Game Play Object/Falldown Xe Object", Cause::NotOwner},
        {"template outside the list", 2002, "Game Play Object/AI Object", Cause::UnknownTemplate},
        {"crash ragdoll", 2003, "Game Play Object/Falldown Rag Doll Object", Cause::None},
    };
    for (const auto& c : cases) {
        Clear();
        Send(opponent, proto::Instantiate{c.viewId, c.templatePath, {}, 0});
        EXPECT_EQ(LastDenied(opponent), c.cause) << c.what;
        EXPECT_EQ(Got<proto::Instantiated>(master).empty(), c.cause != Cause::None) << c.what;
    }
    Clear();
    // The refused Destroy has to leave the object in place, or the owner's own Destroy after it
    // would have nothing to remove and the master would not be told.
    Send(master, proto::Destroy{2001});
    EXPECT_EQ(LastDenied(master), Cause::NotOwner);
    Send(opponent, proto::Destroy{2001});
    EXPECT_EQ(Last<proto::Destroyed>(master).viewId, 2001);
}

TEST_F(ServerRoomRules, StreamsGoOnlyFromTheOwnerWithTheTemplatesTypes) {
    Pair();
    Send(opponent, proto::Instantiate{2001, "Game Play Object/Network Player Object", {}, 0});
    Send(opponent, proto::Instantiate{2002, "Game Play Object/Falldown Xe Object", {}, 0});
    // Eight values in the order the rider's template expects: bool, bool, float, bool and four
    // floats. The refused variant in the table differs only in its first value, 1.0f in place of
    // true, so the count is right and the type alone decides.
    const std::vector<proto::Value> rider{true, false, 0.5f, false, 0.8f, 120.0f, 1.0f, 0.3f};
    const struct {
        const char* what;
        ConnId* sender;
        std::int32_t viewId;
        std::vector<proto::Value> values;
        // A flag and not a Cause, because a dropped stream sends no Denied: the missing update at
        // the other player is the only sign of it.
        bool delivered;
    } cases[] = {
        {"the rider's stream", &opponent, 2001, rider, true},
        {"the crash bike's stream", &opponent, 2002, {30.0f, 5000.0f}, true},
        {"a float where a bool goes", &opponent, 2001, {1.0f, false, 0.5f, false, 0.8f, 120.0f, 1.0f, 0.3f}, false},
        {"a value short", &opponent, 2002, {30.0f}, false},
        {"someone else's rider", &master, 2001, rider, false},
    };
    for (const auto& c : cases) {
        Clear();
        Send(*c.sender, proto::StreamState{c.viewId, c.values});
        const ConnId other = *c.sender == master ? opponent : master;
        EXPECT_EQ(Got<proto::StreamUpdate>(other).size(), c.delivered ? 1u : 0u) << c.what;
        EXPECT_TRUE(Got<proto::Denied>(*c.sender).empty()) << "streams are dropped quietly: " << c.what;
    }
    Clear();
    Send(master, proto::SyncTransform{2001, {}});
    EXPECT_TRUE(Got<proto::TransformUpdate>(opponent).empty());
    Send(opponent, proto::SyncTransform{2001, {{0, 0, 5}, {0, 0, 0, 1}}});
    EXPECT_EQ(Last<proto::TransformUpdate>(master).pose.position[2], 5.0f);
}

// Takes a room from paired to ready to racing. Each step depends on the one before, since the
// server refuses them out of order.
class ServerRace : public CoreFixture {
protected:
    // The master's batch has to come first: it carries InRoom_IsOcReady false, so sent after the
    // opponent's write it would take the readiness back. The master may write that key as false
    // only; true is the opponent's to set.
    void ReadyRoom() {
        Pair();
        Write(master, {{"Master_NetworkPackageData", kSnapshot}, {"InRoom_IsOcReady", false},
                       {"InGame_IsOcReady", false}, {"TrackIndex", 1}, {"DaytimeValue", 0}, {"DistanceIndex", 1},
                       {"Bets", 0}});
        Write(opponent, {{"InRoom_IsOcReady", true}});
        Clear();
    }
    void Fight() {
        Call(master, "ReceiveStartMatchSignal");
        Write(opponent, {{"InGame_IsOcReady", true}});
        Call(master, "OnReceiveFightSignal");
        Clear();
    }
    // The result of a race over `distanceIndex` 1 (402.3 m) on bike 0 (top 173.8 km/h).
    static std::string Result(double speed, double time) {
        // std::to_string writes a double with six decimals, so Result(150, 12) holds a speed of
        // 150.000000 and a time of 12.000000.
        return R"({"speed":)" + std::to_string(speed) + R"(,"time":)" + std::to_string(time) +
               R"(,"RacePoint":120,"isWin":false,"isTimeUp":false})";
    }
};

TEST_F(ServerRace, StartComesOnceFromTheMasterWhenTheOpponentIsReady) {
    Pair();
    Call(master, "ReceiveStartMatchSignal");
    EXPECT_EQ(LastDenied(master), Cause::NotReady);
    Write(opponent, {{"InRoom_IsOcReady", true}});
    Call(opponent, "ReceiveStartMatchSignal");
    EXPECT_EQ(LastDenied(opponent), Cause::NotAllowed);
    // Drops the opponent's NotAllowed. The readiness it writes during the race further down
    // expects the same cause, and would otherwise pass on this old one.
    Clear();
    Call(master, "ReceiveStartMatchSignal");
    EXPECT_EQ(Got<proto::RpcCalled>(master).size(), 1u) << "the master gets its own start on the echo";
    EXPECT_EQ(Got<proto::RpcCalled>(opponent).size(), 1u);
    Call(master, "ReceiveStartMatchSignal");
    EXPECT_EQ(LastDenied(master), Cause::AlreadyDone);

    // Closed to joins while racing; open again when the master is back in the room.
    const ConnId late = Connect("3.3.3.3");
    // Both places are taken as well, yet the answer is RoomClosed and not RoomFull, so the closed
    // state wins.
    Send(late, proto::JoinRoom{"duel"});
    EXPECT_EQ(Last<proto::JoinFailed>(late).cause, Cause::RoomClosed);
    Write(opponent, {{"InRoom_IsOcReady", true}});
    EXPECT_EQ(LastDenied(opponent), Cause::NotAllowed) << "no readying for the room during the race";
    // This write from the master ends the round: the same readiness that was refused above is
    // accepted after it, and the start no longer counts as done.
    Write(master, {{"Master_NetworkPackageData", kSnapshot}, {"InRoom_IsOcReady", false}});
    Write(opponent, {{"InRoom_IsOcReady", true}});
    Clear();
    Call(master, "ReceiveStartMatchSignal");
    EXPECT_EQ(Got<proto::RpcCalled>(opponent).size(), 1u) << "a new round starts again";
}

TEST_F(ServerRace, FightNeedsTheRaceAndTheOpponentsReadiness) {
    ReadyRoom();
    Call(master, "OnReceiveFightSignal");
    EXPECT_EQ(LastDenied(master), Cause::NotRacing);
    Call(master, "ReceiveStartMatchSignal");
    // The readiness set by ReadyRoom() is the one for the room, InRoom_IsOcReady. The fight waits
    // for InGame_IsOcReady, which the opponent can write only while racing, so the order is start,
    // readiness, fight.
    Call(master, "OnReceiveFightSignal");
    EXPECT_EQ(LastDenied(master), Cause::NotReady);
    Write(opponent, {{"InGame_IsOcReady", true}});
    Call(opponent, "OnReceiveFightSignal");
    EXPECT_EQ(LastDenied(opponent), Cause::NotAllowed);
    Clear();
    Call(master, "OnReceiveFightSignal");
    EXPECT_EQ(Got<proto::RpcCalled>(opponent).size(), 1u);
    Call(master, "OnReceiveFightSignal");
    EXPECT_EQ(LastDenied(master), Cause::AlreadyDone);
}

TEST_F(ServerRace, ResultsArePlausibleAndComeOncePerPlayer) {
    ReadyRoom();
    Call(master, "ReceiveStartMatchSignal");
    Call(master, "OnReceivedDoneSignal", RpcTarget::Others, {Result(150, 12)});
    EXPECT_EQ(LastDenied(master), Cause::NotReady) << "a result before the fight";
    Write(opponent, {{"InGame_IsOcReady", true}});
    Call(master, "OnReceiveFightSignal");
    Advance(15);

    // 402.3 m at 1.6 x 173.8 km/h (room for five speed parts and the dash) takes at least 5.2 s.
    const struct {
        const char* what;
        // The upper bound is 278.08 km/h, or about 77.2 m/s, and 402.3 / 77.2 gives the 5.2 s. So
        // 290 km/h and 5 s fall outside, while 270 km/h with 5.5 s is just inside.
        std::string json;
        Cause cause;
    } cases[] = {
        {"not JSON", "fast!", Cause::Implausible},
        {"no time", R"({"speed":150,"RacePoint":1})", Cause::Implausible},
        {"too fast for the bike", Result(290, 12), Cause::Implausible},
        {"quicker than the distance allows", Result(150, 5), Cause::Implausible},
        {"negative speed", Result(-1, 12), Cause::Implausible},
        {"a tuned bike near its limit", Result(270, 5.5), Cause::None},
        {"the same player again", Result(150, 11), Cause::AlreadyDone},
    };
    for (const auto& c : cases) {
        Clear();
        // A refused result does not use up the player's report: after five refusals the sixth row
        // is accepted, and only the seventh meets AlreadyDone.
        Call(master, "OnReceivedDoneSignal", RpcTarget::Others, {c.json});
        EXPECT_EQ(LastDenied(master), c.cause) << c.what;
        EXPECT_EQ(Got<proto::RpcCalled>(opponent).empty(), c.cause != Cause::None) << c.what;
    }
    // A time longer than the server's clock since the fight is the sender's own race clock (a
    // device whose frames outran real time): honest, and it only ever loses.
    Clear();
    // 25 s against the 15 s that the clock has moved. The master's report is in already, so this
    // also shows that the limit of one report counts for each player separately.
    Call(opponent, "OnReceivedDoneSignal", RpcTarget::Others, {Result(140, 25)});
    EXPECT_EQ(Got<proto::RpcCalled>(master).size(), 1u) << "the other player reports its own";
}

}  // namespace
}  // namespace rl::server::test

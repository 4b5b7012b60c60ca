// The master's kick, enforced by the server: the kicked player has a short grace to leave by
// itself, is removed with Kicked if it stays, and may not come back to that room for a while.
#include "CoreFixture.h"

namespace rl::server::test {
namespace {

using proto::Cause;

// A kick travels as an ordinary RPC, and the server picks it out by this method name.
constexpr const char* kKick = "ReceiveKickSignal";

class ServerKick : public CoreFixture {
protected:
    // Read from the same rules the core is started with, so the tests scale with the content
    // instead of fixing a number of seconds.
    double grace() const { return GameRules().kick.leaveGraceSeconds; }
    double bar() const { return GameRules().kick.rejoinBarSeconds; }
    // Returning the causes as a list lets one comparison check both how often the client left and
    // why; None stands for its own leave.
    std::vector<Cause> LeftCauses(ConnId id) {
        std::vector<Cause> causes;
        for (const auto& left : Got<proto::LeftRoom>(id)) causes.push_back(left.cause);
        return causes;
    }
    // Gives 0 when no room has that name, so a room that is gone and an empty one look the same
    // here.
    std::size_t MembersOf(const std::string& name) {
        std::size_t n = 0;
        core->rooms().forEach([&](const Room& room) {
            if (room.name() == name) n = room.members().size();
        });
        return n;
    }
};

TEST_F(ServerKick, TheRoomRulesGiveAShortGraceAndALongerBar) {
    EXPECT_GT(grace(), 0.5) << "an honest client needs a round trip or two to leave by itself";
    EXPECT_LT(grace(), 10);
    EXPECT_GT(bar(), grace());
}

TEST_F(ServerKick, AKickedPlayerThatStaysIsRemovedWithKickedAfterTheGrace) {
    Pair();
    Call(master, kKick, proto::RpcTarget::Others);
    ASSERT_EQ(Got<proto::RpcCalled>(opponent).size(), 1u) << "the call itself reaches the opponent";
    EXPECT_TRUE(Got<proto::RpcCalled>(master).empty()) << "\"others\" never reaches the sender";

    Advance(grace() * 0.75);
    EXPECT_TRUE(LeftCauses(opponent).empty()) << "still within its grace";
    EXPECT_EQ(MembersOf("duel"), 2u);

    // The two steps add up to 1.25 times the grace. With a grace of 2 s the checks fall at 1.5 s,
    // before the removal, and at 2.5 s, after it.
    Advance(grace() * 0.5);
    EXPECT_EQ(LeftCauses(opponent), std::vector<Cause>{Cause::Kicked});
    ASSERT_EQ(Got<proto::PlayerLeft>(master).size(), 1u) << "the master hears the usual player-left";
    // Actor numbers follow the order of joining: the master made the room as 1 and the opponent
    // came in as 2.
    EXPECT_EQ(Got<proto::PlayerLeft>(master)[0].actor, 2);
    EXPECT_EQ(MembersOf("duel"), 1u);
    EXPECT_FALSE(transport.closed.count(opponent)) << "removed from the room, not cut off";

    Advance(grace() * 2);
    EXPECT_EQ(LeftCauses(opponent).size(), 1u) << "removed once";
}

TEST_F(ServerKick, AnHonestPlayerLeavesWithinTheGraceAndNothingElseHappens) {
    Pair();
    Call(master, kKick, proto::RpcTarget::Others);
    Advance(0.1);
    Send(opponent, proto::LeaveRoom{});
    // Runs well past the moment of the removal, which must have been dropped when the player left
    // by itself.
    Advance(grace() * 3);
    EXPECT_EQ(LeftCauses(opponent), std::vector<Cause>{Cause::None}) << "its own leave, nothing more";
    EXPECT_EQ(Got<proto::PlayerLeft>(master).size(), 1u);
    EXPECT_TRUE(Got<proto::Denied>(opponent).empty());
    EXPECT_TRUE(Got<proto::Denied>(master).empty());
}

TEST_F(ServerKick, OnlyTheMasterKicksAndOnlyOutsideARace) {
    Pair();
    Call(opponent, kKick, proto::RpcTarget::Others);
    EXPECT_EQ(LastDenied(opponent), Cause::NotAllowed);
    EXPECT_TRUE(Got<proto::RpcCalled>(master).empty()) << "a refused kick is not delivered";
    EXPECT_GE(core->stats().deniedByCause.at("NotAllowed"), 1u);

    // Mid-race a kick would be a forfeit forced on the opponent after both paid the stake.
    Write(opponent, {{"InRoom_IsOcReady", true}});
    // This puts the room into a race; the write above has made the opponent ready first.
    Call(master, "ReceiveStartMatchSignal");
    // The start signal has reached the opponent as an RPC too, and would spoil the check that no
    // RPC arrives after the refused kick.
    Clear();
    Call(master, kKick, proto::RpcTarget::Others);
    EXPECT_EQ(LastDenied(master), Cause::NotAllowed);
    EXPECT_TRUE(Got<proto::RpcCalled>(opponent).empty());

    // A refused kick must not leave a removal pending either, so the grace is allowed to run out
    // for both players.
    Advance(grace() * 3);
    EXPECT_TRUE(Got<proto::LeftRoom>(opponent).empty());
    EXPECT_TRUE(Got<proto::LeftRoom>(master).empty());
    EXPECT_EQ(MembersOf("duel"), 2u);
}

TEST_F(ServerKick, AKickedPlayerMayNotRejoinThatRoomUntilTheBarRunsOut) {
    Pair(false, "424242");
    Call(master, kKick, proto::RpcTarget::Others);
    // The opponent goes by itself within the grace, and the bar has to hold all the same: it comes
    // from the kick, not from the removal.
    Send(opponent, proto::LeaveRoom{});
    Clear();

    const struct {
        const char* when;
        double after;  // seconds since the kick
        bool joins;
    } tries[] = {
        {"at once", 0.5, false},
        {"just before the bar ends", bar() - 1, false},
        {"after the bar", bar() + 1, true},
    };
    double elapsed = 0;
    for (const auto& t : tries) {
        // The table counts from the kick while Advance moves by a step, so the time already spent
        // is taken off. The steps are 0.5, then bar() - 1.5, then 2 seconds.
        Advance(t.after - elapsed);
        elapsed = t.after;
        // Keeps the answers of the earlier tries out of the checks for this one.
        Clear();
        Send(opponent, proto::JoinRoom{"424242"});
        if (t.joins) {
            EXPECT_EQ(Got<proto::RoomJoined>(opponent).size(), 1u) << t.when;
        } else {
            EXPECT_EQ(Last<proto::JoinFailed>(opponent).cause, Cause::Kicked) << t.when;
            // The same player over a new connection is the same player.
            const ConnId again = Connect("2.2.2.2");
            Send(again, proto::JoinRoom{"424242"});
            EXPECT_EQ(Last<proto::JoinFailed>(again).cause, Cause::Kicked) << t.when << ", new connection";
            // The tries in the table use the original connection, so the extra one is gone before
            // the next round.
            core->onDisconnect(again);
        }
    }
}

TEST_F(ServerKick, TheBarIsForThatPlayerAndThatRoomOnly) {
    Pair();
    Call(master, kKick, proto::RpcTarget::Others);
    Send(opponent, proto::LeaveRoom{});

    const ConnId other = Connect("3.3.3.3");
    Send(other, proto::JoinRoom{"duel"});
    EXPECT_EQ(Got<proto::RoomJoined>(other).size(), 1u) << "someone else may take the place";

    const ConnId host = Connect("4.4.4.4");
    Send(host, proto::CreateRoom{"elsewhere", true, 2});
    Send(opponent, proto::JoinRoom{"elsewhere"});
    // Pair cleared the inbox after the first room was joined, so the one RoomJoined here belongs
    // to the second room.
    EXPECT_EQ(Got<proto::RoomJoined>(opponent).size(), 1u) << "the kicked player may play in another room";
    // The grace of the first room's kick ends while the player sits in the second one, and it must
    // not be removed from there.
    Advance(grace() * 3);
    EXPECT_TRUE(Got<proto::LeftRoom>(opponent).size() == 1u) << "only its own leave of the first room";
}

TEST_F(ServerKick, AStaleKickNeverHitsALaterRoomOfTheSameName) {
    Pair();
    Call(master, kKick, proto::RpcTarget::Others);
    Send(opponent, proto::LeaveRoom{});
    Send(master, proto::LeaveRoom{});  // the room is gone
    const ConnId host = Connect("5.5.5.5");
    Send(host, proto::CreateRoom{"duel", true, 2});
    Send(opponent, proto::JoinRoom{"duel"});
    ASSERT_EQ(Got<proto::RoomJoined>(opponent).size(), 1u) << "a new room of that name has no bars";
    Clear();
    // The old kick named the same player and a room of the same name, and its grace runs out now.
    // The removal has to be tied to the room that was kicked from, not to its name.
    Advance(grace() * 3);
    EXPECT_TRUE(Got<proto::LeftRoom>(opponent).empty());
    EXPECT_EQ(MembersOf("duel"), 2u);
}

TEST_F(ServerKick, AKickWithNobodyToKickIsHarmless) {
    const ConnId alone = Connect("6.6.6.6");
    Send(alone, proto::CreateRoom{"solo", true, 2});
    Clear();
    // The call is allowed, since the caller is the master and no race is on; it just finds no
    // other member to put on a grace.
    Call(alone, "ReceiveKickSignal", proto::RpcTarget::Others);
    Advance(5);
    EXPECT_TRUE(Got<proto::Denied>(alone).empty());
    EXPECT_TRUE(Got<proto::LeftRoom>(alone).empty()) << "the master is never kicked by its own call";
}

}  // namespace
}  // namespace rl::server::test

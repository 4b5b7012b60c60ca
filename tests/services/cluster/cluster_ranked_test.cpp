// Ranked play across nodes: a quick match on one node is rated into the Redis every node
// shares, so another node's board and league see it at once.
#include <gtest/gtest.h>

#include "ClusterFixture.h"

namespace rl::server::test {
namespace {

using proto::RpcTarget;

TEST_F(ClusterTest, ARaceRatedOnOneNodeIsOnEveryNodesBoard) {
    Player ann(port(1), "ranked-ann"), bob(port(1), "ranked-bob");
    std::vector<Player*> both{&ann, &bob};
    ann->send(proto::QueueQuickMatch{4000, "Ann", 3});
    ASSERT_TRUE(ann->waitFor<proto::QuickMatchStatus>());
    bob->send(proto::QueueQuickMatch{4000, "Bob", 3});
    ASSERT_TRUE(PumpUntil(both, [&] { return Last<proto::RoomJoined>(*ann) && Last<proto::RoomJoined>(*bob); }));
    EXPECT_TRUE(Last<proto::RoomJoined>(*ann)->created) << "ann waited longer";

    // The race: bob leaves after the fight, before any result, and loses.
    const std::string snapshot = R"({"playerName":"Ann","nationIndex":3,"xeIndex":0})";
    ann->send(proto::SetProperties{{{"Master_NetworkPackageData", snapshot}}});
    bob->send(proto::SetProperties{{{"Oc_NetworkPackageData", R"({"playerName":"Bob","nationIndex":3,"xeIndex":0})"},
                                    {"InRoom_IsOcReady", true}}});
    ASSERT_TRUE(PumpUntil(both, [&] { return ann->count<proto::PropertiesChanged>() >= 3; }));
    ann->send(proto::CallRpc{1, "ReceiveStartMatchSignal", RpcTarget::AllViaServer, {}});
    // Bob gets ready once the start has reached him: on a node with several ENet hosts the two
    // players' messages are not ordered against each other.
    ASSERT_TRUE(PumpUntil(both, [&] { return bob->count<proto::RpcCalled>() >= 1; }));
    bob->send(proto::SetProperties{{{"InGame_IsOcReady", true}}});
    ASSERT_TRUE(PumpUntil(both, [&] { return ann->count<proto::PropertiesChanged>() >= 4; }));
    ann->send(proto::CallRpc{1, "OnReceiveFightSignal", RpcTarget::AllViaServer, {}});
    ASSERT_TRUE(PumpUntil(both, [&] { return bob->count<proto::RpcCalled>() >= 2; }));
    bob->send(proto::LeaveRoom{});
    ASSERT_TRUE(PumpUntil(both, [&] { return Last<proto::RatingChanged>(*ann) && Last<proto::RatingChanged>(*bob); }));
    EXPECT_EQ(Last<proto::RatingChanged>(*ann)->outcome, proto::RaceOutcome::Win);
    EXPECT_EQ(Last<proto::RatingChanged>(*bob)->outcome, proto::RaceOutcome::Loss);
    const std::int32_t annRating = Last<proto::RatingChanged>(*ann)->ratingAfter;

    // Node 2 reads the same ladder: its board and ann's league.
    Player carol(port(2), "ranked-carol");
    std::vector<Player*> all{&ann, &bob, &carol};
    carol->send(proto::GetBoard{proto::BoardKind::Rating, 0, 0, 3, false});
    ASSERT_TRUE(PumpUntil(all, [&] { return Last<proto::Board>(*carol).has_value(); }));
    const auto board = *Last<proto::Board>(*carol);
    ASSERT_EQ(board.rows.size(), 2u);
    EXPECT_EQ(board.rows[0].userId, "ranked-ann");
    EXPECT_EQ(board.rows[0].value, annRating);
    EXPECT_EQ(board.rows[0].name, "Ann");
    EXPECT_FALSE(board.hasOwn) << "carol has not raced";
    Player ann2(port(2), "ranked-ann");  // the same install (the same token), now on node 2
    all.push_back(&ann2);
    ann2->send(proto::GetLeague{});
    ASSERT_TRUE(PumpUntil(all, [&] { return Last<proto::League>(*ann2).has_value(); }));
    EXPECT_EQ(Last<proto::League>(*ann2)->division, 1);
    EXPECT_EQ(Last<proto::League>(*ann2)->rows.size(), 2u);
}

}  // namespace
}  // namespace rl::server::test

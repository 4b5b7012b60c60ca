// Nodes that find Redis through Sentinel: a primary (the cluster fixture's Redis), a replica of it
// and a Sentinel watching them, all on loopback. The primary is killed in mid-race: the race and
// chat on each node go on, and the nodes follow the promoted replica and are one cluster again.
#include <gtest/gtest.h>

#include <fstream>

#include "ClusterFixture.h"

namespace rl::server::test {
namespace {

constexpr const char* kMaster = "revline";

// What redis-cli prints for one command to the server on `port`.
std::string RedisCli(std::uint16_t port, const std::string& command) {
    const auto [code, out] = RunToEnd("/usr/bin/redis-cli -p " + std::to_string(port) + " " + command);
    return code == 0 ? out : "";
}

class SentinelTest : public ClusterTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(replica_.running() && sentinel_.running()) << "redis-server or redis-sentinel did not start";
        ASSERT_TRUE(WaitFor([&] { return RedisCli(replica_.port(), "info replication").find("master_link_status:up") !=
                                         std::string::npos; }, 10));
        // The Sentinel learns of the replica from the primary; only then can it promote it.
        ASSERT_TRUE(WaitFor([&] {
            return RedisCli(sentinel_.port(), std::string("sentinel replicas ") + kMaster)
                       .find(std::to_string(replica_.port())) != std::string::npos;
        }, 15));
        ClusterTest::SetUp();
    }
    // The first Sentinel named is not there: the nodes go on to the next.
    std::vector<std::string> redisArgs() const override {
        return {"--redis-sentinel",
                "127.0.0.1:" + std::to_string(deadSentinel_) + ",127.0.0.1:" + std::to_string(sentinel_.port()),
                "--redis-master", kMaster};
    }

    std::uint16_t deadSentinel_ = FreeTcpPort();
    RedisProcess replica_{[this](const std::string& folder, std::uint16_t port) {
        auto args = RedisProcess::Server(folder, port);
        args.insert(args.end(), {"--replicaof", "127.0.0.1", std::to_string(redis_.port())});
        return args;
    }};
    RedisProcess sentinel_{[this](const std::string& folder, std::uint16_t port) {
        const std::string config = folder + "/sentinel.conf";
        std::ofstream(config) << "port " << port << "\nbind 127.0.0.1\ndir " << folder << "\nsentinel monitor " << kMaster
                              << " 127.0.0.1 " << redis_.port() << " 1\nsentinel down-after-milliseconds " << kMaster
                              << " 400\nsentinel failover-timeout " << kMaster << " 2000\n";
        return std::vector<std::string>{"/usr/bin/redis-sentinel", config};
    }};
};

TEST_F(SentinelTest, NodesFollowThePromotedReplicaWhileRacesAndChatGoOn) {
    Player master(port(1), "master"), opponent(port(1), "opponent"), lobby2(port(2), "lobby2");
    master->send(proto::CreateRoom{"duel", true, 2});
    ASSERT_TRUE(master->waitFor<proto::RoomJoined>());
    opponent->send(proto::JoinRoom{"duel"});
    ASSERT_TRUE(opponent->waitFor<proto::RoomJoined>());
    lobby2->send(proto::JoinLobby{});
    Player reader(port(1), "reader"), writer(port(2), "writer");
    const std::vector<Player*> all{&master, &opponent, &lobby2, &reader, &writer};
    ASSERT_TRUE(PumpUntil(all, [&] { return Lists(*lobby2, "duel"); }));
    reader->send(proto::ChatSubscribe{"WORLD", 0});
    writer->send(proto::ChatSubscribe{"WORLD", 0});
    auto heard = [&](const std::string& text) {
        const auto lines = reader->chatLines();
        return std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.text == text; });
    };
    ASSERT_TRUE(PumpUntil(all, [&] { return reader->count<proto::ChatSubscribed>() && writer->count<proto::ChatSubscribed>(); }));
    writer->send(proto::ChatPublish{"WORLD", "before"});
    ASSERT_TRUE(PumpUntil(all, [&] { return heard("before") == 1; }));

    redis_.stop(SIGKILL);
    // The race runs while the Sentinel notices and promotes: both riders get the other's result.
    const auto race = Race(master, opponent);
    EXPECT_NE(std::find(race.begin(), race.end(), "opponent: streams arrived"), race.end());
    EXPECT_NE(std::find(race.begin(), race.end(),
                        R"(opponent: RpcCalled OnReceivedDoneSignal from 1 {"speed":210.5,"time":3.0,"RacePoint":1200})"),
              race.end());
    EXPECT_NE(std::find(race.begin(), race.end(),
                        R"(master: RpcCalled OnReceivedDoneSignal from 2 {"speed":190.0,"time":3.4,"RacePoint":800})"),
              race.end());
    master->send(proto::SetProperties{{{"Master_NetworkPackageData", std::string("{}")}}});  // back in the room

    // The replica is the primary now and every node is on it: listed, chat across, joins redirected.
    EXPECT_TRUE(PumpUntil(all, [&] { return RedisCli(replica_.port(), "role").rfind("master", 0) == 0; }, 15));
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(PumpUntil(all, [&] {
            return nodes_[n - 1]->log().find("following it") != std::string::npos &&
                   nodes_[n - 1]->log().find("Redis is back at 127.0.0.1:" + std::to_string(replica_.port())) !=
                       std::string::npos;
        }, 15)) << nodes_[n - 1]->log();
    EXPECT_TRUE(PumpUntil(all, [&] { return Lists(*lobby2, "duel"); }, 5)) << nodes_[1]->log();
    writer->send(proto::ChatPublish{"WORLD", "after"});
    EXPECT_TRUE(PumpUntil(all, [&] { return heard("after") == 1; }));
    EXPECT_EQ(heard("before"), 1);
    Player host3(port(3), "host3");
    host3->send(proto::CreateRoom{"on-3", false, 2});
    ASSERT_TRUE(host3->waitFor<proto::RoomJoined>());
    // Until node 3's room is in the new primary's directory the join is not found.
    EXPECT_TRUE(PumpUntil({&lobby2, &host3}, [&] {
        if (lobby2->count<proto::JoinRedirect>()) return true;
        lobby2->received.clear();
        lobby2->send(proto::JoinRoom{"on-3"});
        PumpUntil({&lobby2, &host3}, [&] { return lobby2->count<proto::JoinRedirect>() + lobby2->count<proto::JoinFailed>() > 0; }, 1);
        return false;
    }, 5));
}

}  // namespace
}  // namespace rl::server::test

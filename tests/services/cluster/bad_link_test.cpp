// A race on a bad network: the server and the two players each in a network namespace of the
// test's own, each player's link delayed with jitter and lossy, and one player cut off for a
// moment in mid-race. The race still runs from start to both results. Skipped where network
// namespaces cannot be made (not root, or the tools are missing); the longer runs with the real
// game are bench/network/bad_link_race.sh.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "ClusterFixture.h"

namespace rl::server::test {
namespace {

const std::string kLab = (std::filesystem::path(REVLINE_DEFAULT_CONTENT_DIR).parent_path() / "bench" / "network" /
                          "netlab.sh").string();

int Lab(const std::string& call) {
    const std::string command = "bash -c 'source \"" + kLab + "\" && " + call + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}

// The calling thread in a namespace of the lab until the scope ends: what it opens (a socket, a
// child process) stays in that namespace.
class InNamespace {
public:
    explicit InNamespace(const std::string& name)
        : home_(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
        const int there = ::open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        entered_ = there >= 0 && ::setns(there, CLONE_NEWNET) == 0;
        if (there >= 0) ::close(there);
    }
    ~InNamespace() {
        if (entered_) ::setns(home_, CLONE_NEWNET);
        if (home_ >= 0) ::close(home_);
    }
    bool entered() const { return entered_; }

private:
    int home_;
    bool entered_ = false;
};

class BadLink : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
        for (const char* tool : {"/usr/bin/vde_switch", "/usr/bin/wirefilter", "/usr/sbin/nft", "/usr/sbin/ip"})
            if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed (scripts/setup)";
        // 40 +/- 10 ms each way on each player's link, 2 % of the packets lost each way.
        up_ = Lab("netlab_up " + prefix_ + " " + folder_.path().string() + " 40 10 2") == 0;
        if (!up_) GTEST_SKIP() << "the namespaces could not be made here";
    }
    void TearDown() override {
        if (up_) Lab("netlab_down " + prefix_ + " " + folder_.path().string());
    }
    std::string ns(const char* host) const { return prefix_ + "-" + host; }

    rl::test::TempFolder folder_;
    const std::string prefix_ = "rlt" + std::to_string(::getpid());
    bool up_ = false;
};

TEST_F(BadLink, ARaceOverADelayedLossyLinkWithAPartitionRunsToBothResults) {
    std::unique_ptr<ServerProcess> server;
    {
        InNamespace srv(ns("srv"));
        ASSERT_TRUE(srv.entered());
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--host", "10.213.0.1"});
    }
    ASSERT_TRUE(server->running()) << server->log();
    auto playerIn = [&](const char* host, const std::string& id) {
        InNamespace there(ns(host));
        EXPECT_TRUE(there.entered());
        return std::make_unique<Player>(server->port(), id, "10.213.0.1");
    };
    const auto master = playerIn("a", "master"), opponent = playerIn("b", "opponent");
    ASSERT_TRUE((*master)->connected() && (*opponent)->connected()) << server->log();
    (*master)->send(proto::CreateRoom{"far-apart", false, 2});
    ASSERT_TRUE((*master)->waitFor<proto::RoomJoined>());
    (*opponent)->send(proto::JoinRoom{"far-apart"});
    ASSERT_TRUE((*opponent)->waitFor<proto::RoomJoined>());
    ASSERT_TRUE((*master)->waitFor<proto::PlayerEntered>());

    // The master's link goes dead for a second and a half while the race runs.
    std::thread cut([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Lab("netlab_partition " + prefix_ + " a on");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Lab("netlab_partition " + prefix_ + " a off");
    });
    const auto race = Race(*master, *opponent);
    cut.join();
    for (const char* seen : {"opponent: streams arrived", "master: streams arrived",
                             R"(opponent: RpcCalled OnReceivedDoneSignal from 1 {"speed":210.5,"time":3.0,"RacePoint":1200})",
                             R"(master: RpcCalled OnReceivedDoneSignal from 2 {"speed":190.0,"time":3.4,"RacePoint":800})"})
        EXPECT_NE(std::find(race.begin(), race.end(), seen), race.end()) << seen << "\n" << server->log();
    EXPECT_TRUE((*master)->connected() && (*opponent)->connected());
}

}  // namespace
}  // namespace rl::server::test

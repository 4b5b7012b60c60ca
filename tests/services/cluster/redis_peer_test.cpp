// A node whose --redis peer is not a well-behaved Redis: whatever the peer says, the node logs
// it, drops the link, connects again and keeps serving; one that cannot reach Redis says so.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <thread>

#include "ClusterFixture.h"

namespace rl::server::test {
namespace {

// A loopback TCP listener that greets every connection with the same bytes and then reads and
// throws away what it is sent.
class FakeRedisPeer {
public:
    explicit FakeRedisPeer(std::string greeting) : greeting_(std::move(greeting)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 16);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~FakeRedisPeer() {
        stop_ = true;
        thread_.join();
        for (const pollfd& p : fds_) ::close(p.fd);
    }
    std::uint16_t port() const { return port_; }
    int connections() const { return connections_; }

private:
    void run() {
        fds_.push_back(pollfd{listener_, POLLIN, 0});
        while (!stop_) {
            if (::poll(fds_.data(), fds_.size(), 10) <= 0) continue;
            for (std::size_t i = fds_.size(); i-- > 0;) {
                if (!(fds_[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                if (i == 0) {
                    const int c = ::accept(listener_, nullptr, nullptr);
                    if (c < 0) continue;
                    ::send(c, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
                    fds_.push_back(pollfd{c, POLLIN, 0});
                    ++connections_;
                    continue;
                }
                char buffer[4096];
                if (::recv(fds_[i].fd, buffer, sizeof buffer, 0) <= 0) {
                    ::close(fds_[i].fd);
                    fds_.erase(fds_.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
    }
    std::string greeting_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::vector<pollfd> fds_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(RedisPeer, WhateverThePeerSaysTheNodeLogsItAndConnectsAgain) {
    const struct {
        const char* greeting;  // nullptr: nothing listens
        const char* logged;
    } cases[] = {
        {"+OK\r\n", "a reply nobody asked for (+OK)"},
        // A short array where the subscriber link expects a message, a stray reply on the other.
        {"*1\r\n$7\r\nmessage\r\n", "an array of 1"},
        {"hello there\r\n", "not a Redis reply"},
        {"-ERR max number of clients reached\r\n", "(-ERR max number of clients reached)"},
        {nullptr, "cannot connect to Redis at 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        std::optional<FakeRedisPeer> peer;
        std::uint16_t port = FreeTcpPort();
        if (c.greeting) port = peer.emplace(c.greeting).port();
        ServerProcess node({"--redis", "redis://127.0.0.1:" + std::to_string(port), "--node-id", "n1",
                            "--public-address", "127.0.0.1", "--node-ttl", "0.3"});
        ASSERT_TRUE(node.running()) << node.log();
        EXPECT_TRUE(WaitFor([&] { return node.log().find(c.logged) != std::string::npos; }, 5))
            << c.logged << "\n" << node.log();
        // Both links came back at least once more, and the node is still there to be stopped.
        if (peer) EXPECT_TRUE(WaitFor([&] { return peer->connections() >= 4; }, 5)) << node.log();
        {
            WireClient player(node.port());
            EXPECT_TRUE(player.hello("after-" + std::to_string(port))) << node.log();
        }
        EXPECT_EQ(node.stop(), 0) << node.log();
    }
}

}  // namespace
}  // namespace rl::server::test

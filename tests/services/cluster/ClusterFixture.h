#pragma once
// A cluster for one test: a real redis-server on a free loopback port in a temporary folder and
// revline-server nodes joined through it, with protocol-level players on them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../server/ServerProcess.h"
#include "../server/WireClient.h"
#include "support/TempFolder.h"

namespace rl::server::test {

inline std::uint16_t FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

inline bool Accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// redis-server without persistence, stopped and started again on the same port.
class RedisProcess {
public:
    RedisProcess() : port_(FreeTcpPort()) { start(); }
    ~RedisProcess() { stop(); }
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    bool start() {
        std::vector<std::string> args{"/usr/bin/redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                      "--save", "", "--appendonly", "no", "--dir", folder_.path().string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (folder_.path() / "redis.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 500 && pid_ > 0; ++i) {
            if (Accepts(port_)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // SIGSTOP / SIGCONT: a Redis that hangs, its connections open.
    void pause(bool paused) {
        if (pid_ > 0) ::kill(pid_, paused ? SIGSTOP : SIGCONT);
    }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    std::uint16_t port() const { return port_; }
    bool running() const { return pid_ > 0; }

private:
    rl::test::TempFolder folder_;
    std::uint16_t port_;
    pid_t pid_ = -1;
};

// One player: its identity and its current connection (a redirect replaces the connection).
struct Player {
    std::string userId, token;
    std::unique_ptr<WireClient> link;

    Player(std::uint16_t port, std::string id) : userId(std::move(id)), token("install-token-" + userId) {
        connect(port);
    }
    bool connect(std::uint16_t port) {
        link = std::make_unique<WireClient>(port);
        return link->hello(userId, token);
    }
    WireClient& operator*() { return *link; }
    WireClient* operator->() { return link.get(); }
};

// Services every client until the condition holds or the time is up.
inline bool PumpUntil(const std::vector<Player*>& players, const std::function<bool()>& done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        for (Player* p : players) p->link->pump(1);
    }
    return true;
}
inline void PumpFor(const std::vector<Player*>& players, double seconds) {
    PumpUntil(players, [] { return false; }, seconds);
}

template <class T> std::vector<T> All(const WireClient& c) {
    std::vector<T> out;
    for (const auto& m : c.received)
        if (const T* t = std::get_if<T>(&m)) out.push_back(*t);
    return out;
}
template <class T> std::optional<T> Last(const WireClient& c) {
    for (auto it = c.received.rbegin(); it != c.received.rend(); ++it)
        if (const T* t = std::get_if<T>(&*it)) return *t;
    return std::nullopt;
}

inline bool Lists(const WireClient& c, const std::string& room) {
    const auto list = Last<proto::RoomList>(c);
    return list && std::any_of(list->rooms.begin(), list->rooms.end(), [&](const auto& r) { return r.name == room; });
}

inline std::uint16_t PortOf(const std::string& address) {
    return static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
}

class ClusterTest : public ::testing::Test {
protected:
    // Short expiries, so that a silent node is noticed in a second or two rather than in five.
    static constexpr const char* kNodeTtl = "1";

    void SetUp() override {
        ASSERT_TRUE(redis_.running()) << "redis-server did not start";
        for (int i = 1; i <= 3; ++i) startNode("node" + std::to_string(i));
        for (auto& n : nodes_) ASSERT_TRUE(n->running()) << n->log();
        // Every node has seen every other once the last one's lobby lists the first one's room.
        waitForMesh();
    }

    ServerProcess& startNode(const std::string& id) {
        nodes_.push_back(std::make_unique<ServerProcess>(std::vector<std::string>{
            "--redis", redis_.url(), "--node-id", id, "--public-address", "127.0.0.1", "--node-ttl", kNodeTtl,
            "--rate-scale", "20", "--connect-rate", "0"}));
        return *nodes_.back();
    }
    std::uint16_t port(int node) const { return nodes_.at(node - 1)->port(); }

    void waitForMesh() {
        Player host(port(1), "mesh-host");
        host->send(proto::CreateRoom{"mesh", true, 2});
        ASSERT_TRUE(host->waitFor<proto::RoomJoined>());
        for (int n = 2; n <= static_cast<int>(nodes_.size()); ++n) {
            Player lobby(port(n), "mesh-lobby-" + std::to_string(n));
            lobby->send(proto::JoinLobby{});
            ASSERT_TRUE(PumpUntil({&host, &lobby}, [&] { return Lists(*lobby, "mesh"); }, 10)) << nodes_[n - 1]->log();
        }
    }

    // Follows a redirect the way the client layer does: the same identity on the named node,
    // then the join with the ticket.
    static bool Follow(Player& p, const proto::JoinRedirect& to) {
        if (!p.connect(PortOf(to.address))) return false;
        p->send(proto::JoinWithTicket{to.name, to.ticket});
        return p->waitFor<proto::RoomJoined>().has_value();
    }

    RedisProcess redis_;
    std::vector<std::unique_ptr<ServerProcess>> nodes_;
};

}  // namespace rl::server::test

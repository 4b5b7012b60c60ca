/*
 * Runs real server processes for a test and drives them with wire-level clients. The fixture owns
 * one Redis process and a growing list of nodes; SetUp starts Redis, then the nodes, and is done
 * once a room made on the first node shows up in the lobbies of the others. Tests connect players
 * by node number and advance them through the pumping helpers, whose conditions read the messages
 * the clients have gathered. Race plays a scripted match over two players already in a room and
 * returns text that can be compared between runs.
 */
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

// Binds with port 0, as the zeroed address leaves it, so that the kernel picks a free port, and
// reads the choice back with getsockname. The socket is closed before returning so that another
// process can bind the number; 0 comes back if either call fails.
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

// redis-server without persistence (or another of Redis's programs: a replica, a Sentinel), stopped
// and started again on the same port. `command` gives the program and its arguments for the
// process's folder and port.
class RedisProcess {
public:
    using Command = std::function<std::vector<std::string>(const std::string& folder, std::uint16_t port)>;
    static std::vector<std::string> Server(const std::string& folder, std::uint16_t port) {
        return {"/usr/bin/redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                "--save", "", "--appendonly", "no", "--dir", folder};
    }

    // The port is picked once and kept for the object's life, so url() stays valid over stop() and
    // start() and the nodes given it find Redis again.
    explicit RedisProcess(Command command = &Server) : port_(FreeTcpPort()), command_(std::move(command)) { start(); }
    ~RedisProcess() { stop(); }
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    // Spawns the command, then tries the port up to 500 times, 10 ms apart, so for about five
    // seconds. True means that a connection was accepted; false means that the spawn failed or the
    // port did not open in time.
    bool start() {
        std::vector<std::string> args = command_(folder_.path().string(), port_);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (folder_.path() / "redis.log").string();
        // Append mode keeps the output of earlier runs when Redis is started again. The file
        // actions run in the order added, so stderr is copied from stdout after stdout has become
        // the log.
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
    // Waits for the process to end, so its port and connections are gone on return. Resetting the
    // pid makes a second call, such as the destructor's after an explicit stop, do nothing.
    void stop(int signal = SIGTERM) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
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
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    rl::test::TempFolder folder_;
    std::uint16_t port_;
    Command command_;
    pid_t pid_ = -1;
};

// One player: its identity and its current connection (a redirect replaces the connection).
struct Player {
    // userId is declared before token because members are initialised in this order and the token
    // is built from the id: "joiner" gets "install-token-joiner". Two players with the same id
    // thus carry the same token on whichever node they connect.
    std::string userId, token, serverIp;
    std::unique_ptr<WireClient> link;

    Player(std::uint16_t port, std::string id, std::string ip = "127.0.0.1")
        : userId(std::move(id)), token("install-token-" + userId), serverIp(std::move(ip)) {
        connect(port);
    }
    // Replaces the link and greets with the unchanged identity. The old client goes away along
    // with the messages it had received, so look at those before connecting again.
    bool connect(std::uint16_t port) {
        link = std::make_unique<WireClient>(port, serverIp);
        return link->hello(userId, token);
    }
    WireClient& operator*() { return *link; }
    WireClient* operator->() { return link.get(); }
};

// Services every client until the condition holds or the time is up.
inline bool PumpUntil(const std::vector<Player*>& players, const std::function<bool()>& done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition comes before the clock: one that already holds returns true without pumping,
    // and one that comes true in the last round still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        for (Player* p : players) p->link->pump(1);
    }
    return true;
}
// Polls a condition of something outside (a process's log, a peer) until it holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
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

// Just the newest list counts, so a room missing from it is gone even if an earlier list had it;
// before the first list the answer is false.
inline bool Lists(const WireClient& c, const std::string& room) {
    const auto list = Last<proto::RoomList>(c);
    return list && std::any_of(list->rooms.begin(), list->rooms.end(), [&](const auto& r) { return r.name == room; });
}

inline std::uint16_t PortOf(const std::string& address) {
    return static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
}

inline constexpr const char* kRider = "Game Play Object/Network Player Object";

inline proto::StreamState RiderStream(std::int32_t view, float journey) {
    return proto::StreamState{view, {true, false, journey, false, 120.f, 9000.f, 1.f, 0.25f}};
}

// One drag race between the room's master and its opponent, as the game plays it; what each side
// was told, as text, so that a race on one node and across nodes can be compared.
inline std::vector<std::string> Race(Player& master, Player& opponent) {
    const std::vector<Player*> both{&master, &opponent};
    std::vector<std::string> seen;
    // Waits until both sides have at least the given totals, so that one step has arrived
    // everywhere before the next is sent and the text keeps the same order from run to run. A
    // timeout is not reported here; what is missing shows in the returned text.
    auto settle = [&](std::size_t masterCount, std::size_t opponentCount) {
        PumpUntil(both, [&] {
            return master->received.size() >= masterCount && opponent->received.size() >= opponentCount;
        });
    };
    // Totals from before the race: the waits count up from them and the text starts at them, so
    // joining messages stay out. Neither received list may be cleared during a race.
    const std::size_t m0 = master->received.size(), o0 = opponent->received.size();
    master->send(proto::SetProperties{{{"Master_NetworkPackageData", std::string("{}")},
                                       {"InRoom_IsOcReady", false},
                                       {"InGame_IsOcReady", false},
                                       {"TrackIndex", 0},
                                       {"DaytimeValue", 1},
                                       {"DistanceIndex", 0},
                                       {"Bets", 0}}});
    // One message more on both sides: the writer is told of its own change too.
    settle(m0 + 1, o0 + 1);
    opponent->send(proto::SetProperties{{{"InRoom_IsOcReady", true}}});
    settle(m0 + 2, o0 + 2);
    master->send(proto::CallRpc{1, "ReceiveStartMatchSignal", proto::RpcTarget::AllViaServer, {}});
    settle(m0 + 3, o0 + 3);
    const proto::Pose pose{{0, 0, 0}, {0, 0, 0, 1}};
    master->send(proto::Instantiate{1001, kRider, pose, 0});
    opponent->send(proto::Instantiate{2001, kRider, pose, 0});
    settle(m0 + 4, o0 + 4);
    opponent->send(proto::SetProperties{{{"InGame_IsOcReady", true}}});
    settle(m0 + 5, o0 + 5);
    master->send(proto::CallRpc{1, "OnReceiveFightSignal", proto::RpcTarget::AllViaServer, {}});
    settle(m0 + 6, o0 + 6);
    for (int i = 0; i < 60; ++i) {  // three seconds of a race at 20 Hz, sent quicker
        // Dividing by 60 and 61 keeps the master slightly ahead: the last values are 59/60, about
        // 0.983, and 59/61, about 0.967.
        master->send(RiderStream(1001, i / 60.f));
        opponent->send(RiderStream(2001, i / 61.f));
        PumpFor(both, 0.005);
    }
    PumpFor(both, 0.2);
    const std::string masterResult = R"({"speed":210.5,"time":3.0,"RacePoint":1200})";
    const std::string opponentResult = R"({"speed":190.0,"time":3.4,"RacePoint":800})";
    master->send(proto::CallRpc{1, "OnReceivedDoneSignal", proto::RpcTarget::Others, {masterResult}});
    opponent->send(proto::CallRpc{1, "OnReceivedDoneSignal", proto::RpcTarget::Others, {opponentResult}});
    PumpUntil(both, [&] {
        auto done = [](const WireClient& c) {
            for (const auto& call : All<proto::RpcCalled>(c))
                if (call.method == "OnReceivedDoneSignal") return true;
            return false;
        };
        return done(*master) && done(*opponent);
    });
    // The master's messages come first and then the opponent's, so timing between the two
    // connections does not alter the text.
    for (Player* p : both) {
        const std::string who = p == &master ? "master: " : "opponent: ";
        std::size_t streams = 0;
        for (std::size_t i = (p == &master ? m0 : o0); i < (*p)->received.size(); ++i) {
            const proto::Message& m = (*p)->received[i];
            if (std::holds_alternative<proto::StreamUpdate>(m)) {
                // Streams are reduced to arrived or not, as their number may differ between runs
                // that otherwise agree.
                ++streams;
                continue;
            }
            std::string line = who + std::string(proto::KindName(proto::KindOf(m)));
            if (const auto* call = std::get_if<proto::RpcCalled>(&m)) {
                line += " " + call->method + " from " + std::to_string(call->sender);
                if (!call->args.empty()) line += " " + std::get<std::string>(call->args[0]);
            }
            if (const auto* changed = std::get_if<proto::PropertiesChanged>(&m))
                line += " by " + std::to_string(changed->writer) + " x" + std::to_string(changed->changes.size());
            seen.push_back(line);
        }
        seen.push_back(who + (streams > 0 ? "streams arrived" : "no streams"));
    }
    return seen;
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

    // Numbers follow the order of starting, so a fourth node is port(4) even after the first was
    // killed. The reference stays valid when the list grows, because the vector holds pointers.
    ServerProcess& startNode(const std::string& id) {
        std::vector<std::string> args = redisArgs();
        for (const char* a : {"--node-id", id.c_str(), "--public-address", "127.0.0.1", "--node-ttl", kNodeTtl,
                              "--rate-scale", "20", "--connect-rate", "0"})
            args.push_back(a);
        nodes_.push_back(std::make_unique<ServerProcess>(std::move(args)));
        return *nodes_.back();
    }
    // How the nodes find Redis.
    virtual std::vector<std::string> redisArgs() const { return {"--redis", redis_.url()}; }
    std::uint16_t port(int node) const { return nodes_.at(node - 1)->port(); }
    std::uint16_t wsPort(int node) const { return nodes_.at(node - 1)->wsPort(); }

    void waitForMesh() {
        // The host stays connected for the whole loop, since the room has to exist while each
        // later node is asked; it is pumped along with each lobby player.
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

    // Declared before the nodes so that it is destroyed after them: the nodes go down while Redis
    // is still there.
    RedisProcess redis_;
    std::vector<std::unique_ptr<ServerProcess>> nodes_;
};

}  // namespace rl::server::test

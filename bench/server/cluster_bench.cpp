// What running several revline-server nodes through Redis costs and gives, on loopback:
//   crowd/*  `revline-bot crowd` against one node alone and against three nodes sharing a
//            redis-server (one crowd per node, at once): relayed messages per second, p99 relay;
//   cost/*   a room create, a join and a chat message, each timed alone and as one node of a
//            cluster (the join across nodes, through the redirect): p50 and p99 in milliseconds.
// Sizes: REVLINE_BENCH_ROOMS (rooms per node, default 200), REVLINE_BENCH_SECONDS (5),
// REVLINE_BENCH_SAMPLES (200). Every number is a counter of the one iteration.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Crowd.h"
#include "Process.h"
#include "protocol/Codec.h"

namespace rl::bench {
namespace {

// An unset or empty variable gives the fallback. Text that does not start with a number reads as
// 0, not as the fallback.
std::size_t Setting(const char* name, std::size_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<std::size_t>(std::atol(v)) : fallback;
}

// The process id keeps benchmarks running side by side apart. Within one process the same name
// gives the same path each time.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("revline-cbench-" + std::to_string(getpid()) + "-" + name)).string();
}

// redis-server, without persistence, in a folder of its own.
struct Redis {
    std::uint16_t port = FreeTcpPort();
    std::string dir = TempPath("redis");
    std::unique_ptr<Process> process;
    Redis() {
        std::filesystem::create_directories(dir);
        process = std::make_unique<Process>(std::vector<std::string>{
            "redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
            "--dir", dir});
        // Nothing here asks whether redis-server is listening yet; this pause gives it time before
        // the nodes are started against it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~Redis() {
        // The process goes first, so that its folder is not removed while it still runs there.
        process.reset();
        std::filesystem::remove_all(dir);
    }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port); }
};

// With a null redis the node runs alone, without the cluster options. Port 0 lets the server
// choose its port and report it through portFile. The Redis object must outlive the node, so
// callers declare it first.
std::unique_ptr<Process> StartNode(const std::string& id, const Redis* redis) {
    const std::string portFile = TempPath(id + "-port");
    std::vector<std::string> args{REVLINE_SERVER_BINARY, "--port", "0", "--port-file", portFile, "--quiet",
                                  "--content-dir", REVLINE_BENCH_CONTENT_DIR, "--max-ccu", "4090", "--max-rooms",
                                  "4090", "--max-per-address", "0", "--connect-rate", "0", "--rate-scale", "1000",
                                  "--identity-rate", "0", "--db", TempPath(id + "-db")};
    if (redis) args.insert(args.end(), {"--redis", redis->url(), "--node-id", id, "--public-address", "127.0.0.1"});
    auto p = std::make_unique<Process>(args, portFile);
    // Removed so that a later start under the same id cannot pick up this node's port. This relies
    // on Process having read the file by the time its constructor returns.
    std::remove(portFile.c_str());
    return p;
}

// Takes a copy because it sorts. The index is q times the count, rounded down and held to the last
// element: with 200 values, 0.5 picks index 100 and 0.99 picks index 198. No values give 0.
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// --- crowds ------------------------------------------------------------------------------

struct CrowdTotals {
    // The starting values suit how RunCrowds folds the reports in: 0 for a sum and a maximum, 1
    // for a minimum.
    double deliveredPerSecond = 0, relayP99 = 0, deliveryRatio = 1;
    bool ok = true;
};

// One `revline-bot crowd` per node, all at once; their JSON reports added up.
CrowdTotals RunCrowds(const std::vector<std::uint16_t>& ports, std::size_t rooms, std::size_t seconds) {
    std::vector<FILE*> pipes;
    // All crowds are started before any output is read. Reading inside this loop would wait for
    // one crowd to end before the next began, and the nodes would not be loaded together.
    for (std::uint16_t port : ports) {
        const std::string command = std::string(REVLINE_BOT_BINARY) + " crowd --server 127.0.0.1:" +
                                    std::to_string(port) + " --rooms " + std::to_string(rooms) + " --seconds " +
                                    std::to_string(seconds) + " --json 2>/dev/null";
        pipes.push_back(popen(command.c_str(), "r"));
    }
    CrowdTotals totals;
    for (FILE* pipe : pipes) {
        std::string out;
        char buffer[4096];
        while (pipe && !feof(pipe))
            if (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        if (pipe) pclose(pipe);
        // Only the text from the first brace to the last is parsed, so other output around the
        // report does no harm. With exceptions turned off, bad JSON gives a discarded value, which
        // fails the is_object check below and clears ok.
        const auto start = out.find('{');
        const auto report = start == std::string::npos
                                ? nlohmann::json()
                                : nlohmann::json::parse(out.substr(start, out.rfind('}') - start + 1), nullptr, false);
        if (!report.is_object() || !report.contains("metrics")) {
            totals.ok = false;
            continue;
        }
        const auto& m = report["metrics"];
        totals.deliveredPerSecond += m.value("deliveredPerSecond", 0.0);
        // Percentiles cannot be added up, so the slowest node stands for all: 4, 7 and 5 ms give
        // 7. The delivery ratio likewise keeps the worst node's, and a report without that field
        // counts as 0.
        totals.relayP99 = std::max(totals.relayP99, m.value("relayMsP99", 0.0));
        totals.deliveryRatio = std::min(totals.deliveryRatio, m.value("deliveryRatio", 0.0));
    }
    return totals;
}

void CrowdOnNodes(benchmark::State& state) {
    const auto nodes = static_cast<std::size_t>(state.range(0));
    const std::size_t rooms = Setting("REVLINE_BENCH_ROOMS", 200), seconds = Setting("REVLINE_BENCH_SECONDS", 5);
    for (auto _ : state) {
        // Declared before the servers, so it is destroyed after them and the nodes never lose
        // Redis while they run.
        std::optional<Redis> redis;
        if (nodes > 1) redis.emplace();
        std::vector<std::unique_ptr<Process>> servers;
        std::vector<std::uint16_t> ports;
        for (std::size_t i = 0; i < nodes; ++i) {
            servers.push_back(StartNode("node" + std::to_string(i + 1), redis ? &*redis : nullptr));
            ports.push_back(servers.back()->port());
        }
        const CrowdTotals t = RunCrowds(ports, rooms, seconds);
        if (!t.ok) state.SkipWithError("a crowd gave no report");
        state.counters["nodes"] = static_cast<double>(nodes);
        // Each node gets the full number of rooms with two clients in each, so the load grows with
        // the cluster: 3 nodes with 200 rooms make 1,200 clients.
        state.counters["clients"] = static_cast<double>(nodes * rooms * 2);
        state.counters["relayed_per_s"] = t.deliveredPerSecond;
        state.counters["relay_p99_ms"] = t.relayP99;
        state.counters["delivery_ratio"] = t.deliveryRatio;
    }
}

// --- single requests ---------------------------------------------------------------------

// One blocking protocol client, enough to time a request against its answer.
class Client {
public:
    // Blocks until connected, but for 5 seconds at most. A failed connection is not reported here;
    // it shows later as an await that comes back empty. ENet must be initialized first, which main
    // does.
    explicit Client(std::uint16_t port) {
        host_ = enet_host_create(nullptr, 1, proto::kChannelCount, 0, 0);
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer_ = enet_host_connect(host_, &a, proto::kChannelCount, 0);
        waitFor([&](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_CONNECT; });
    }
    ~Client() {
        enet_peer_disconnect_now(peer_, 0);
        enet_host_destroy(host_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // ENet copies the bytes into the packet, so the local buffer may go. The flush puts the packet
    // on the wire now instead of at the next service call, which would otherwise add to the
    // measured time.
    void send(const proto::Message& m) {
        const auto bytes = proto::Encode(m);
        enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    // Returns the first message of type T, or nothing once the time is up. Messages of other types
    // that arrive meanwhile are dropped, so await answers in the order they are expected.
    template <class T> std::optional<T> await(double seconds = 5) {
        std::optional<T> found;
        waitFor([&](const ENetEvent& e) {
            if (e.type != ENET_EVENT_TYPE_RECEIVE) return false;
            auto m = proto::Decode({e.packet->data, e.packet->dataLength});
            if (m && std::holds_alternative<T>(*m)) found = std::get<T>(*m);
            return found.has_value();
        }, seconds);
        return found;
    }
    bool hello(const std::string& user) {
        // The token is derived from the user name, so a second client greeting under the same name
        // presents the same identity, as the redirected join does.
        send(proto::Hello{proto::kProtocolVersion, "revline", "bench", "local", user, "bench-install-token-" + user});
        return await<proto::Welcome>().has_value();
    }

private:
    // Services the host in slices of 1 ms so that the deadline is checked even when nothing
    // arrives; an event ends a slice early. The packet is destroyed right after done has seen it,
    // so done must copy what it wants to keep.
    template <class F> void waitFor(F done, double seconds = 5) {
        const double end = Now() + seconds;
        ENetEvent e;
        while (Now() < end) {
            if (enet_host_service(host_, &e, 1) <= 0) continue;
            const bool hit = done(e);
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            if (hit) return;
        }
    }
    ENetHost* host_;
    ENetPeer* peer_;
};

// The order matters: RequestCost casts the benchmark argument to this type, and the registrations
// at the end pass 0, 1 and 2.
enum class Request { Create, Join, Chat };

// Times one kind of request, on one node alone (clustered = false) or across a three-node cluster.
std::vector<double> TimeRequests(Request what, bool clustered, std::size_t samples) {
    std::optional<Redis> redis;
    if (clustered) redis.emplace();
    std::vector<std::unique_ptr<Process>> nodes;
    // Two nodes when clustered: hosts create their rooms on the first and joiners start at the
    // last. With a single node, home and away are the same.
    for (int i = 1; i <= (clustered ? 2 : 1); ++i) nodes.push_back(StartNode("node" + std::to_string(i), redis ? &*redis : nullptr));
    if (clustered) std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // every node has seen the other
    const std::uint16_t home = nodes[0]->port(), away = nodes.back()->port();
    std::vector<double> ms;
    Client chatter(home);
    chatter.hello("chatter");
    // The chatter subscribes to the channel it publishes to, so a chat sample runs from the
    // publish until its own line comes back.
    if (what == Request::Chat) {
        chatter.send(proto::ChatSubscribe{"WORLD", 0});
        chatter.await<proto::ChatSubscribed>();
    }
    for (std::size_t i = 0; i < samples; ++i) {
        const std::string room = "bench-" + std::to_string(i);
        if (what == Request::Chat) {
            const double t0 = Now();
            chatter.send(proto::ChatPublish{"WORLD", "line " + std::to_string(i)});
            // An unanswered request costs the 5 second wait and adds no sample, so the result may
            // hold fewer values than asked for.
            if (chatter.await<proto::ChatMessage>()) ms.push_back((Now() - t0) * 1000);
            continue;
        }
        Client host(home);
        host.hello("host-" + std::to_string(i));
        // The clock starts after the connection and the greeting, so a create is timed by itself.
        double t0 = Now();
        host.send(proto::CreateRoom{room, false, 2});
        if (!host.await<proto::RoomJoined>()) continue;
        if (what == Request::Create) {
            ms.push_back((Now() - t0) * 1000);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(clustered ? 60 : 0));  // the room is published
        const std::string user = "joiner-" + std::to_string(i);
        // The join as the player sees it: alone a local join; across nodes the redirect, the new
        // connection and the join with the ticket.
        auto joiner = std::make_unique<Client>(clustered ? away : home);
        joiner->hello(user);
        // Restarted, so that neither the create, the pause nor the joiner's first connection
        // counts towards the join.
        t0 = Now();
        joiner->send(proto::JoinRoom{room});
        if (clustered) {
            const auto to = joiner->await<proto::JoinRedirect>();
            if (!to) continue;
            joiner = std::make_unique<Client>(static_cast<std::uint16_t>(std::stoi(to->address.substr(to->address.rfind(':') + 1))));
            joiner->hello(user);
            joiner->send(proto::JoinWithTicket{to->name, to->ticket});
        }
        if (joiner->await<proto::RoomJoined>()) ms.push_back((Now() - t0) * 1000);
    }
    return ms;
}

void RequestCost(benchmark::State& state) {
    const auto what = static_cast<Request>(state.range(0));
    const std::size_t samples = Setting("REVLINE_BENCH_SAMPLES", 200);
    for (auto _ : state) {
        // Each call starts its own servers and stops them on return, so the single node is gone
        // before the cluster is measured.
        const auto alone = TimeRequests(what, false, samples);
        const auto clustered = TimeRequests(what, true, samples);
        // Percentiles over too few answers would mislead, so fewer than half on either side, 100
        // of 200, marks the run as failed.
        if (alone.size() < samples / 2 || clustered.size() < samples / 2) state.SkipWithError("requests went unanswered");
        state.counters["alone_p50_ms"] = Percentile(alone, 0.5);
        state.counters["alone_p99_ms"] = Percentile(alone, 0.99);
        state.counters["cluster_p50_ms"] = Percentile(clustered, 0.5);
        state.counters["cluster_p99_ms"] = Percentile(clustered, 0.99);
    }
}

}  // namespace
}  // namespace rl::bench

// The argument is the number of nodes. One iteration is fixed because each starts the servers and
// runs a whole load; the library would otherwise choose the count itself.
BENCHMARK(rl::bench::CrowdOnNodes)->Name("crowd/nodes")->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::RequestCost)->Name("cost/create")->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::RequestCost)->Name("cost/join")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::RequestCost)->Name("cost/chat")->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must come before the benchmarks run, because their clients create ENet hosts; the matching
    // deinitialize waits until they are done.
    enet_initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    enet_deinitialize();
    return 0;
}

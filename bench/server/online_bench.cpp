// Load benchmarks of revline-server on loopback, each beside a baseline in the same run:
//   relay/*   rooms of two riders streaming at 20 Hz through revline-server, and the same packets
//             bounced by a bare ENet echo server (this program with --echo-server);
//   chat/*    one message fanned out to many subscribers, by revline-server and by redis-server;
//   memory/*  the server's resident memory per idle connection and per room;
//   and each of relay and memory again over WebSocket (WsCrowd), beside ENet's in the same run,
//   and how many WebSocket connections one node holds.
// Sizes: REVLINE_BENCH_ROOMS (default 2000), REVLINE_BENCH_SECONDS (5), REVLINE_BENCH_SUBSCRIBERS
// (1000). Placement: the server (or echo, or redis-server) alone on the idlest core
// (REVLINE_BENCH_SERVER_CPU to choose), the relay's crowd on REVLINE_BENCH_CLIENT_THREADS (4)
// threads on the next idlest. REVLINE_BENCH_SERVER runs another revline-server binary, and
// REVLINE_BENCH_HELLO_VERSION=2 speaks to one from before protocol 3, and
// REVLINE_BENCH_PING_SPREAD_MS=N spreads the crowd's ENet pings as clients that connected at
// different times would have them (default 0: ENet's own, in step). Every number is a counter
// of the one iteration.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <poll.h>

#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "Crowd.h"
#include "Process.h"
#include "WsCrowd.h"
#include "protocol/Codec.h"

namespace rl::bench {
namespace {

std::size_t Setting(const char* name, std::size_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<std::size_t>(std::atol(v)) : fallback;
}

std::string TempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("revline-bench-" + std::to_string(getpid()) + "-" + name)).string();
}

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The ENet hosts of the server (--enet-threads), and of the echo: REVLINE_BENCH_ENET_THREADS (1).
std::size_t EnetThreads() { return std::max<std::size_t>(1, Setting("REVLINE_BENCH_ENET_THREADS", 1)); }

// REVLINE_BENCH_SERVER runs another revline-server binary (an older build, side by side); cpus
// pins it to those cores. Room for a crowd of maxCcu in rooms of two.
std::unique_ptr<Process> StartServer(const std::vector<int>& cpus = {}, std::size_t maxCcu = 4090,
                                     std::size_t enetThreads = EnetThreads()) {
    const std::string portFile = TempFile("server-port");
    const char* other = std::getenv("REVLINE_BENCH_SERVER");
    const std::string binary = other && *other ? other : REVLINE_SERVER_BINARY;
    std::remove(TempFile("server-ws-port").c_str());  // the last server's port is no answer
    std::vector<std::string> args{binary, "--port", "0", "--port-file", portFile, "--quiet", "--ws-port-file",
                                  TempFile("server-ws-port"), "--content-dir", REVLINE_BENCH_CONTENT_DIR, "--max-ccu",
                                  std::to_string(maxCcu), "--max-rooms", std::to_string(std::max<std::size_t>(4090, maxCcu / 2)),
                                  "--max-per-address", "0", "--connect-rate", "0", "--rate-scale", "1000", "--identity-rate", "0", "--db", TempFile("server-db")};
    // Only when asked, so an older binary without the option still runs.
    if (enetThreads > 1) args.insert(args.end(), {"--enet-threads", std::to_string(enetThreads)});
    return std::make_unique<Process>(std::move(args), portFile, cpus);
}

// The WebSocket port of the server StartServer started last (written just after the ENet one).
std::uint16_t WsPort() {
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(TempFile("server-ws-port"));
        int port = 0;
        if (in >> port && port > 0) return static_cast<std::uint16_t>(port);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

std::vector<std::uint8_t> Bytes(const proto::Message& m) { return proto::Encode(m); }

// REVLINE_BENCH_HELLO_VERSION=2 lets this benchmark drive a server built before protocol 3.
std::uint16_t HelloVersion() {
    return static_cast<std::uint16_t>(Setting("REVLINE_BENCH_HELLO_VERSION", proto::kProtocolVersion));
}

// A rider's stream with a sequence number in the slider value (exact in a float below 2^24).
proto::StreamState RiderStream(std::int32_t viewId, std::uint32_t seq) {
    return {viewId, {true, true, static_cast<float>(seq), false, 0.8f, 160.0f, 1.0f, 0.5f}};
}

// Who said Hello and got its Welcome, and the room setup of pairs.
template <class CrowdT>
bool GreetAndPair(CrowdT& crowd, bool pair, std::size_t firstId = 0) {
    std::size_t welcomed = 0, joined = 0, created = 0, objects = 0;
    const std::size_t n = crowd.size();
    auto receive = [&](std::size_t peer, std::span<const std::uint8_t> bytes) {
        auto m = proto::Decode(bytes);
        if (!m) return;
        if (std::holds_alternative<proto::Welcome>(*m)) ++welcomed;
        if (const auto* j = std::get_if<proto::RoomJoined>(&*m)) {
            ++joined;
            if (j->created) {
                ++created;
                crowd.send(peer + 1, Bytes(proto::JoinRoom{j->name}), true);
            }
            const std::int32_t viewId = j->localActor * proto::kViewsPerActor + 1;
            crowd.send(peer, Bytes(proto::Instantiate{viewId, "Game Play Object/Network Player Object", {}, 0}), true);
        }
        if (std::holds_alternative<proto::Instantiated>(*m)) ++objects;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const std::string id = std::to_string(firstId + i);
        crowd.send(i, Bytes(proto::Hello{HelloVersion(), "revline", "bench", "local", "bench." + id,
                                         "bench-install-token-" + id}),
                   true);
    }
    crowd.flush();
    if (!crowd.pumpUntil([&] { return welcomed == n; }, receive)) return false;
    if (!pair) return true;
    for (std::size_t i = 0; i < n; i += 2) crowd.send(i, Bytes(proto::CreateRoom{"bench room " + std::to_string(firstId + i), true, 2}), true);
    crowd.flush();
    // The master's object may reach the server before the opponent joined; only the opponent's
    // reaches the master for sure, so wait for one per room.
    return crowd.pumpUntil([&] { return joined == n && objects >= n / 2; }, receive);
}

struct StreamResult {
    double deliveredPerSecond = 0, p50 = 0, p99 = 0, sentPerSecond = 0;
};

// Tells, for a packet a peer received, which peer sent it and with what sequence number.
using Source = std::function<bool(std::size_t receiver, std::span<const std::uint8_t>, std::size_t& from,
                                  std::uint32_t& seq)>;
using Packet = std::function<std::vector<std::uint8_t>(std::size_t peer, std::uint32_t seq)>;

// Every peer sends one packet at 20 Hz for the given time; each delivery's trip is timed from
// its send.
template <class CrowdT>
StreamResult RunStreams(CrowdT& crowd, double seconds, const Packet& packet, const Source& source,
                        std::vector<double>& trips) {
    const std::size_t n = crowd.size();
    constexpr std::size_t kRing = 256;
    std::vector<double> sentAt(n * kRing, 0);
    trips.reserve(static_cast<std::size_t>(static_cast<double>(n) * 20 * seconds));
    std::size_t delivered = 0, sent = 0;
    // Each peer keeps its own phase within the 50 ms period, as real clients do, instead of the
    // whole crowd sending in one burst that no socket buffer holds.
    const double start = Now();
    std::vector<std::uint32_t> seqs(n, 0);
    std::size_t nextPeer = 0;
    double round = start;
    auto receive = [&](std::size_t receiver, std::span<const std::uint8_t> bytes) {
        std::size_t from = 0;
        std::uint32_t s = 0;
        if (!source(receiver, bytes, from, s) || from >= n) return;
        ++delivered;
        const double t = sentAt[from * kRing + s % kRing];
        if (t > 0) trips.push_back((Now() - t) * 1e6);
    };
    while (Now() - start < seconds) {
        const double now = Now();
        bool sentSome = false;
        while (now >= round + 0.05 * static_cast<double>(nextPeer) / static_cast<double>(n)) {
            const std::size_t i = nextPeer;
            const std::uint32_t s = ++seqs[i];
            sentAt[i * kRing + s % kRing] = now;
            crowd.send(i, packet(i, s), false);
            ++sent;
            sentSome = true;
            if (++nextPeer == n) {
                nextPeer = 0;
                round += 0.05;
            }
        }
        if (sentSome) crowd.flush();
        crowd.pump(0, receive);
    }
    const double elapsed = Now() - start;
    StreamResult r;
    r.deliveredPerSecond = static_cast<double>(delivered) / elapsed;
    r.sentPerSecond = static_cast<double>(sent) / elapsed;
    return r;
}

// Where the load runs: the server alone on one core, each client thread on another, so the
// trip times measure the server and not a client that could not keep up.
struct Cores {
    int server = 0;
    std::vector<int> servers;  // server first
    std::vector<int> clients;
};

// Idle time of every core over a short look, from /proc/stat.
std::vector<double> CoreIdleShares(int cores) {
    auto sample = [cores] {
        std::vector<std::pair<double, double>> idleTotal(static_cast<std::size_t>(cores), {0, 0});
        std::ifstream in("/proc/stat");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("cpu", 0) != 0 || line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line[3]))) continue;
            std::istringstream fields(line.substr(3));
            int cpu = 0;
            fields >> cpu;
            double v = 0, total = 0, idle = 0;
            for (int i = 0; fields >> v; ++i) {
                total += v;
                if (i == 3 || i == 4) idle += v;  // idle, iowait
            }
            if (cpu >= 0 && cpu < cores) idleTotal[static_cast<std::size_t>(cpu)] = {idle, total};
        }
        return idleTotal;
    };
    const auto before = sample();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto after = sample();
    std::vector<double> shares(static_cast<std::size_t>(cores), 0);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const double total = after[i].second - before[i].second;
        shares[i] = total > 0 ? (after[i].first - before[i].first) / total : 0;
    }
    return shares;
}

// The machine is shared: the server gets the idlest cores and the client threads the next idlest
// (REVLINE_BENCH_SERVER_CPU picks the server's first core instead).
Cores PickCores(std::size_t serverCores = 1, std::size_t clientThreads = Setting("REVLINE_BENCH_CLIENT_THREADS", 4)) {
    const int n = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    std::vector<int> byIdle(static_cast<std::size_t>(n));
    std::iota(byIdle.begin(), byIdle.end(), 0);
    const auto idle = CoreIdleShares(n);
    std::stable_sort(byIdle.begin(), byIdle.end(), [&](int a, int b) { return idle[a] > idle[b]; });
    Cores c;
    const char* chosen = std::getenv("REVLINE_BENCH_SERVER_CPU");
    c.server = chosen && *chosen ? std::atoi(chosen) % n : byIdle.front();
    c.servers.push_back(c.server);
    for (int cpu : byIdle)
        if (cpu != c.server && c.servers.size() < serverCores) c.servers.push_back(cpu);
    const std::size_t threads = std::clamp<std::size_t>(clientThreads, 1, std::max<std::size_t>(1, n - c.servers.size()));
    for (int cpu : byIdle)
        if (std::find(c.servers.begin(), c.servers.end(), cpu) == c.servers.end() && c.clients.size() < threads)
            c.clients.push_back(cpu);
    return c;
}

void PinThread(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// The crowd split over the client threads, pairs kept within one thread (one room's riders share
// its sockets). Each thread connects (and, for the server, greets and pairs) its share; then all
// stream for the same seconds, and the server's CPU time is read around just that.
struct StreamRun {
    StreamResult result;
    double serverCoreUse = 0;
    std::string error;
};

template <class CrowdT = Crowd>
StreamRun ThreadedStreams(const Process& server, std::size_t peers, bool greet, double seconds, const Cores& cores,
                          const Packet& packet, const Source& source, std::uint16_t port = 0) {
    const std::size_t threads = cores.clients.size();
    const std::size_t share = peers / 2 / threads * 2;
    std::vector<StreamResult> results(threads);
    std::vector<std::vector<double>> trips(threads);
    std::atomic<std::size_t> ready{0};
    std::atomic<bool> go{false}, failed{false};
    std::string error;
    std::mutex errorLock;
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            PinThread(cores.clients[t]);
            const std::size_t first = t * share, count = t + 1 == threads ? peers - first : share;
            CrowdT crowd(port ? port : server.port(), count);
            const bool ok = crowd.connected() == crowd.size() && (!greet || GreetAndPair(crowd, true, first));
            if (!ok) {
                std::lock_guard<std::mutex> hold(errorLock);
                error = "client thread " + std::to_string(t) + ": " + std::to_string(crowd.connected()) + " of " +
                        std::to_string(crowd.size()) + " connected" + (greet ? " (or the pairing timed out)" : "");
                failed = true;
            }
            ++ready;
            while (!go) crowd.pump(1, nullptr);
            if (!failed) results[t] = RunStreams(crowd, seconds, packet, source, trips[t]);
        });
    }
    while (ready < threads) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double cpuBefore = server.cpuSeconds();
    const double start = Now();
    go = true;
    for (auto& w : workers) w.join();
    StreamRun run;
    run.serverCoreUse = (server.cpuSeconds() - cpuBefore) / (Now() - start);
    run.error = error;
    std::vector<double> all;
    for (std::size_t t = 0; t < threads; ++t) {
        run.result.deliveredPerSecond += results[t].deliveredPerSecond;
        run.result.sentPerSecond += results[t].sentPerSecond;
        all.insert(all.end(), trips[t].begin(), trips[t].end());
    }
    run.result.p50 = Percentile(all, 0.50);
    run.result.p99 = Percentile(all, 0.99);
    return run;
}

void Report(benchmark::State& state, const StreamResult& r, std::size_t peers) {
    state.counters["peers"] = static_cast<double>(peers);
    state.counters["sent_per_s"] = r.sentPerSecond;
    state.counters["delivered_per_s"] = r.deliveredPerSecond;
    state.counters["trip_p50_us"] = r.p50;
    state.counters["trip_p99_us"] = r.p99;
}

std::uint32_t SeqOf(const std::vector<proto::Value>& values) {
    const float* f = values.size() > 2 ? std::get_if<float>(&values[2]) : nullptr;
    return f ? static_cast<std::uint32_t>(*f) : 0;
}

// Peer 2k is actor 1 of room k and peer 2k+1 actor 2; each hears only the other. The echo gets
// the same packet and bounces it to its sender.
std::vector<std::uint8_t> RiderPacket(std::size_t peer, std::uint32_t seq) {
    return Bytes(RiderStream(static_cast<std::int32_t>((peer % 2 + 1) * proto::kViewsPerActor + 1), seq));
}

// Over ENet, or over WebSocket (the same rooms and packets; streams latest-wins on TCP).
void Relay(benchmark::State& state, bool webSocket, std::size_t rooms, const Cores& cores, std::size_t enetThreads) {
    const double seconds = static_cast<double>(Setting("REVLINE_BENCH_SECONDS", 5));
    for (auto _ : state) {
        auto server = StartServer(cores.servers, std::max<std::size_t>(4090, rooms * 2 + 64), enetThreads);
        auto source = [](std::size_t receiver, std::span<const std::uint8_t> bytes, std::size_t& from,
                         std::uint32_t& seq) {
            auto m = proto::Decode(bytes);
            const auto* u = m ? std::get_if<proto::StreamUpdate>(&*m) : nullptr;
            if (!u) return false;
            from = receiver ^ 1;
            seq = SeqOf(u->values);
            return true;
        };
        const StreamRun run = webSocket ? ThreadedStreams<WsCrowd>(*server, rooms * 2, true, seconds, cores, RiderPacket,
                                                                   source, WsPort())
                                        : ThreadedStreams(*server, rooms * 2, true, seconds, cores, RiderPacket, source);
        if (!run.error.empty()) {
            state.SkipWithError(("the crowd could not connect and pair: " + run.error).c_str());
            return;
        }
        Report(state, run.result, rooms * 2);
        // Cores' worth of CPU the server used (one thread: the share of its one core).
        state.counters["server_core_use"] = run.serverCoreUse;
        state.counters["server_rss_MB"] = static_cast<double>(server->residentBytes()) / 1e6;
        state.counters["client_threads"] = static_cast<double>(cores.clients.size());
        state.counters["server_cpu"] = cores.server;
        state.counters["server_cores"] = static_cast<double>(cores.servers.size());
        state.counters["enet_threads"] = static_cast<double>(enetThreads);
    }
}

std::size_t BenchRooms() { return Setting("REVLINE_BENCH_ROOMS", 2000); }
// With REVLINE_BENCH_ENET_THREADS=N the server gets N cores.
void RelayThroughServer(benchmark::State& state) { Relay(state, false, BenchRooms(), PickCores(EnetThreads()), EnetThreads()); }
void RelayThroughServerWebSocket(benchmark::State& state) { Relay(state, true, BenchRooms(), PickCores(), EnetThreads()); }

// The same at 1, 2, 4, 8 cores for the server: as many ENet hosts (one host on the core's thread
// at 1) and REVLINE_BENCH_ROOMS_PER_CORE (1000) rooms a core, so 8 cores carry 8,000 rooms of 16,000 players, the crowd on
// REVLINE_BENCH_CLIENT_THREADS (6) threads of its own. EchoByCores is its baseline.
std::size_t RoomsPerCore() { return Setting("REVLINE_BENCH_ROOMS_PER_CORE", 1000); }
Cores ScalingCores(std::size_t serverCores) { return PickCores(serverCores, Setting("REVLINE_BENCH_CLIENT_THREADS", 6)); }
void RelayByCores(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Relay(state, false, RoomsPerCore() * n, ScalingCores(n), n);
}

void Echo(benchmark::State& state, std::size_t rooms, const Cores& cores, std::size_t threads) {
    const double seconds = static_cast<double>(Setting("REVLINE_BENCH_SECONDS", 5));
    for (auto _ : state) {
        const std::string portFile = TempFile("echo-port");
        Process echo({SelfPath(), "--echo-server", portFile, std::to_string(threads)}, portFile, cores.servers);
        auto source = [](std::size_t receiver, std::span<const std::uint8_t> bytes, std::size_t& from,
                         std::uint32_t& seq) {
            auto m = proto::Decode(bytes);
            const auto* s = m ? std::get_if<proto::StreamState>(&*m) : nullptr;
            if (!s) return false;
            from = receiver;
            seq = SeqOf(s->values);
            return true;
        };
        const StreamRun run = ThreadedStreams(echo, rooms * 2, false, seconds, cores, RiderPacket, source);
        if (!run.error.empty()) {
            state.SkipWithError(("the crowd could not connect: " + run.error).c_str());
            return;
        }
        Report(state, run.result, rooms * 2);
        state.counters["server_core_use"] = run.serverCoreUse;
        state.counters["client_threads"] = static_cast<double>(cores.clients.size());
        state.counters["server_cores"] = static_cast<double>(cores.servers.size());
        state.counters["enet_threads"] = static_cast<double>(threads);
    }
}

void EchoBaseline(benchmark::State& state) { Echo(state, BenchRooms(), PickCores(EnetThreads()), EnetThreads()); }
void EchoByCores(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Echo(state, RoomsPerCore() * n, ScalingCores(n), n);
}

// Resident memory of the server with idle greeted connections, then with them in rooms. The
// crowd comes in slices of 2,000, each greeted as it connects (a crowd of 16,000 takes longer to
// connect than the server waits for a Hello), the slices in already kept pumping.
// bytes_per_idle_connection counts from the server's start, so it includes the pages of code
// (SQLite's writes, the token digests) that the first Hello brings in once per process;
// bytes_per_idle_connection_warm counts from a first slice of kWarmConnections greeted ones,
// and anon_bytes_per_idle_connection the same without any mapped file.
constexpr std::size_t kWarmConnections = 200;

template <class CrowdT>
void MemoryPerConnectionAndRoomOver(benchmark::State& state, bool webSocket) {
    const std::size_t rooms = BenchRooms(), slice = 2000;
    for (auto _ : state) {
        auto server = StartServer({}, std::max<std::size_t>(4090, rooms * 2 + 64));
        const std::uint16_t port = webSocket ? WsPort() : server->port();
        const double base = static_cast<double>(server->residentBytes());
        double warm = base, warmAnon = 0;
        std::vector<std::unique_ptr<CrowdT>> crowds;
        std::size_t held = 0;
        while (held < rooms * 2) {
            const std::size_t size = held == 0 ? kWarmConnections : slice;
            auto crowd = std::make_unique<CrowdT>(port, std::min(size, rooms * 2 - held));
            if (crowd->connected() != crowd->size() || !GreetAndPair(*crowd, false, held)) {
                state.SkipWithError(("the crowd could not connect (" + std::to_string(held + crowd->connected()) + " of " +
                                     std::to_string(rooms * 2) + " connected, or not all welcomed)")
                                        .c_str());
                return;
            }
            held += crowd->size();
            crowds.push_back(std::move(crowd));
            for (auto& c : crowds) c->pump(0, nullptr);
            if (crowds.size() == 1) {
                crowds.front()->pump(200, nullptr);
                warm = static_cast<double>(server->residentBytes());
                warmAnon = static_cast<double>(server->residentAnonBytes());
            }
        }
        for (auto& c : crowds) c->pump(crowds.size() > 1 ? 20 : 200, nullptr);
        const double connected = static_cast<double>(server->residentBytes());
        const double connectedAnon = static_cast<double>(server->residentAnonBytes());
        const double afterWarm = static_cast<double>(std::max<std::size_t>(1, held - crowds.front()->size()));
        std::size_t first = 0;
        for (auto& c : crowds) {
            CrowdT& crowd = *c;
            std::size_t joined = 0;
            auto receive = [&](std::size_t peer, std::span<const std::uint8_t> bytes) {
                auto m = proto::Decode(bytes);
                const auto* j = m ? std::get_if<proto::RoomJoined>(&*m) : nullptr;
                if (!j) return;
                ++joined;
                if (j->created) crowd.send(peer + 1, Bytes(proto::JoinRoom{j->name}), true);
            };
            for (std::size_t i = 0; i < crowd.size(); i += 2)
                crowd.send(i, Bytes(proto::CreateRoom{"memory room " + std::to_string(first + i), true, 2}), true);
            crowd.flush();
            crowd.pumpUntil([&] { return joined == crowd.size(); }, receive);
            first += crowd.size();
            for (auto& other : crowds) other->pump(0, nullptr);
        }
        for (auto& c : crowds) c->pump(crowds.size() > 1 ? 20 : 200, nullptr);
        const double inRooms = static_cast<double>(server->residentBytes());
        state.counters["rss_base_MB"] = base / 1e6;
        state.counters["connections"] = static_cast<double>(held);
        state.counters["bytes_per_idle_connection"] = (connected - base) / static_cast<double>(held);
        state.counters["bytes_per_idle_connection_warm"] = (connected - warm) / afterWarm;
        state.counters["anon_bytes_per_idle_connection"] = (connectedAnon - warmAnon) / afterWarm;
        state.counters["bytes_per_room"] = (inRooms - connected) / static_cast<double>(rooms);
    }
}

void MemoryPerConnectionAndRoom(benchmark::State& state) { MemoryPerConnectionAndRoomOver<Crowd>(state, false); }
void MemoryPerConnectionAndRoomWebSocket(benchmark::State& state) {
    MemoryPerConnectionAndRoomOver<WsCrowd>(state, true);
}

// How many greeted WebSocket connections one node holds: added in steps of 2,000 up to
// REVLINE_BENCH_WS_CEILING (16,000; ENet stops at 4,095 peers by its 12-bit peer ids) until a step
// cannot connect or be welcomed, with the resident memory at the last step that could.
void WebSocketConnectionCeiling(benchmark::State& state) {
    const std::size_t ceiling = Setting("REVLINE_BENCH_WS_CEILING", 16000), step = 2000;
    for (auto _ : state) {
        auto server = StartServer({}, ceiling + 64);
        const std::uint16_t port = WsPort();
        const double base = static_cast<double>(server->residentBytes());
        std::vector<std::unique_ptr<WsCrowd>> crowds;
        std::size_t held = 0;
        double rss = base;
        while (held + step <= ceiling) {
            auto crowd = std::make_unique<WsCrowd>(port, step);
            if (crowd->connected() != step || !GreetAndPair(*crowd, false, held)) break;
            crowds.push_back(std::move(crowd));
            held += step;
            // The crowds already in keep answering pings while the next one comes in.
            for (auto& c : crowds) c->pump(0, nullptr);
            rss = static_cast<double>(server->residentBytes());
        }
        state.counters["connections_held"] = static_cast<double>(held);
        state.counters["rss_MB"] = rss / 1e6;
        state.counters["bytes_per_connection"] = held ? (rss - base) / static_cast<double>(held) : 0;
        state.counters["enet_peer_ceiling"] = 4095;
    }
}

// ---- chat fan-out ---------------------------------------------------------------------------

constexpr const char* kChatText =
    R"({"nationIndex":3,"AuthValues":"bench.0","playerName":"Publisher","messengerText":"see you at the strip"})";

// Both sides count the same: lines received by the subscribers (the publisher's own copy not
// among them), from the first publish to the last delivery, the server and redis-server each
// alone on the idlest core, and the clients in this one thread. A round is 200 messages; each
// side runs REVLINE_BENCH_CHAT_ROUNDS (5) of them, and the figures are the median round's.
struct FanOutRound {
    std::size_t delivered = 0;
    double seconds = 0, cpuSeconds = 0;
    double rate() const { return seconds > 0 ? static_cast<double>(delivered) / seconds : 0; }
};

constexpr std::size_t kChatMessagesPerRound = 200;
std::size_t ChatRounds() { return std::max<std::size_t>(1, Setting("REVLINE_BENCH_CHAT_ROUNDS", 5)); }
std::size_t ChatSubscribers() { return Setting("REVLINE_BENCH_SUBSCRIBERS", 1000); }

FanOutRound MedianRound(std::vector<FanOutRound> rounds) {
    std::sort(rounds.begin(), rounds.end(), [](const FanOutRound& a, const FanOutRound& b) { return a.rate() < b.rate(); });
    return rounds.empty() ? FanOutRound{} : rounds[rounds.size() / 2];
}

void ReportFanOut(benchmark::State& state, const std::string& prefix, std::size_t subscribers, const FanOutRound& r) {
    // The server's CPU time over the fan-out: near 1 when the server is what the round waits for.
    state.counters[prefix + "server_core_use"] = r.seconds > 0 ? r.cpuSeconds / r.seconds : 0;
    state.counters[prefix + "delivered"] = static_cast<double>(r.delivered);
    state.counters[prefix + "deliveries_per_s"] = r.rate();
    // Messages that reached every subscriber, per second.
    state.counters[prefix + "messages_per_s"] = r.rate() / static_cast<double>(subscribers);
}

// revline-server with its subscribers (peer 0 of the crowd publishes).
class ServerChat {
public:
    ServerChat(const Cores& cores, std::size_t subscribers)
        : subscribers_(subscribers), server_(StartServer(cores.servers)), crowd_(server_->port(), subscribers + 1, 64) {
        if (crowd_.connected() != crowd_.size() || !GreetAndPair(crowd_, false)) return;
        std::size_t subscribed = 0;
        auto receive = [&](std::size_t, std::span<const std::uint8_t> bytes) {
            auto m = proto::Decode(bytes);
            if (m && std::holds_alternative<proto::ChatSubscribed>(*m)) ++subscribed;
        };
        for (std::size_t i = 0; i < crowd_.size(); ++i) crowd_.send(i, Bytes(proto::ChatSubscribe{"WORLD", 0}), true);
        crowd_.flush();
        ready_ = crowd_.pumpUntil([&] { return subscribed == crowd_.size(); }, receive);
    }
    // Empty once every subscriber is in.
    std::string problem() const { return ready_ ? "" : "the crowd could not connect to revline-server"; }
    FanOutRound round() {
        FanOutRound r;
        double last = 0;
        auto receive = [&](std::size_t peer, std::span<const std::uint8_t> bytes) {
            if (peer == 0) return;
            auto m = proto::Decode(bytes);
            if (!m) return;
            if (std::holds_alternative<proto::ChatMessage>(*m)) ++r.delivered, last = Now();
            if (const auto* batch = std::get_if<proto::ChatMessages>(&*m)) r.delivered += batch->lines.size(), last = Now();
        };
        const double cpuBefore = server_->cpuSeconds();
        const double start = Now();
        for (std::size_t k = 0; k < kChatMessagesPerRound; ++k) crowd_.send(0, Bytes(proto::ChatPublish{"WORLD", kChatText}), true);
        crowd_.flush();
        crowd_.pumpUntil([&] { return r.delivered == kChatMessagesPerRound * subscribers_; }, receive, 120);
        r.seconds = last - start;
        r.cpuSeconds = server_->cpuSeconds() - cpuBefore;
        // The publisher's own copies and the acknowledgements settle before the next round.
        crowd_.pump(20, nullptr);
        return r;
    }

private:
    std::size_t subscribers_;
    std::unique_ptr<Process> server_;
    Crowd crowd_;
    bool ready_ = false;
};

// redis-server with as many subscribers, published to over one pipelined connection.
class RedisChat {
public:
    RedisChat(const Cores& cores, std::size_t subscribers) : subscribers_(subscribers), port_(FreeTcpPort()) {
        if (port_ == 0) port_ = 20000 + getpid() % 20000;
        redis_ = std::make_unique<Process>(std::vector<std::string>{"redis-server", "--port", std::to_string(port_), "--bind",
                                                                    "127.0.0.1", "--save", "", "--appendonly", "no",
                                                                    "--maxclients", "10000"},
                                           "", cores.server);
        for (int i = 0; i < 1000 && !publisher_; ++i) {
            publisher_ = redisConnect("127.0.0.1", port_);
            if (publisher_ && publisher_->err) {
                redisFree(publisher_);
                publisher_ = nullptr;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (!publisher_) return;
        for (std::size_t i = 0; i < subscribers; ++i) {
            redisContext* c = redisConnect("127.0.0.1", port_);
            if (!c || c->err) {
                if (c) redisFree(c);
                return;
            }
            freeReplyObject(redisCommand(c, "SUBSCRIBE WORLD"));
            subs_.push_back(c);
            fds_.push_back({c->fd, POLLIN, 0});
        }
    }
    ~RedisChat() {
        for (redisContext* c : subs_) redisFree(c);
        if (publisher_) redisFree(publisher_);
    }
    RedisChat(const RedisChat&) = delete;
    RedisChat& operator=(const RedisChat&) = delete;
    std::string problem() const {
        if (!publisher_) return "redis-server did not start";
        return subs_.size() == subscribers_ ? "" : "not every subscriber connected to redis-server";
    }
    FanOutRound round() {
        FanOutRound r;
        const double cpuBefore = redis_->cpuSeconds();
        const double start = Now();
        double last = start;
        for (std::size_t k = 0; k < kChatMessagesPerRound; ++k) redisAppendCommand(publisher_, "PUBLISH WORLD %s", kChatText);
        for (std::size_t k = 0; k < kChatMessagesPerRound; ++k) {
            void* reply = nullptr;
            if (redisGetReply(publisher_, &reply) == REDIS_OK) freeReplyObject(reply);
        }
        const double end = start + 120;
        while (r.delivered < kChatMessagesPerRound * subs_.size() && Now() < end) {
            if (poll(fds_.data(), fds_.size(), 10) <= 0) continue;
            for (std::size_t i = 0; i < fds_.size(); ++i) {
                if (!(fds_[i].revents & POLLIN)) continue;
                redisBufferRead(subs_[i]);
                void* reply = nullptr;
                while (redisGetReplyFromReader(subs_[i], &reply) == REDIS_OK && reply) {
                    ++r.delivered;
                    last = Now();
                    freeReplyObject(reply);
                    reply = nullptr;
                }
            }
        }
        r.seconds = last - start;
        r.cpuSeconds = redis_->cpuSeconds() - cpuBefore;
        return r;
    }

private:
    std::size_t subscribers_;
    int port_;
    std::unique_ptr<Process> redis_;
    redisContext* publisher_ = nullptr;
    std::vector<redisContext*> subs_;
    std::vector<pollfd> fds_;
};

// One side alone, its rounds one after another.
template <class Side>
void FanOutAlone(benchmark::State& state, const Cores& cores) {
    const std::size_t subscribers = ChatSubscribers();
    for (auto _ : state) {
        Side side(cores, subscribers);
        if (!side.problem().empty()) {
            state.SkipWithError(side.problem().c_str());
            return;
        }
        std::vector<FanOutRound> rounds;
        for (std::size_t i = 0; i < ChatRounds(); ++i) rounds.push_back(side.round());
        state.counters["subscribers"] = static_cast<double>(subscribers);
        ReportFanOut(state, "", subscribers, MedianRound(rounds));
    }
}

void ChatFanOut(benchmark::State& state) { FanOutAlone<ServerChat>(state, PickCores(EnetThreads())); }
void ChatFanOutRedis(benchmark::State& state) { FanOutAlone<RedisChat>(state, PickCores()); }

// Both at once, their rounds taking turns on the same core, so a busy moment of the shared
// machine falls on both alike: ratio is the server's median rate over redis-server's.
void ChatFanOutBesideRedis(benchmark::State& state) {
    const std::size_t subscribers = ChatSubscribers();
    const Cores cores = PickCores(EnetThreads());
    for (auto _ : state) {
        ServerChat chat(cores, subscribers);
        RedisChat redis(cores, subscribers);
        if (!chat.problem().empty() || !redis.problem().empty()) {
            state.SkipWithError((chat.problem() + " " + redis.problem()).c_str());
            return;
        }
        std::vector<FanOutRound> ours, theirs;
        for (std::size_t i = 0; i < ChatRounds(); ++i) {
            ours.push_back(chat.round());
            theirs.push_back(redis.round());
        }
        const FanOutRound a = MedianRound(ours), b = MedianRound(theirs);
        state.counters["subscribers"] = static_cast<double>(subscribers);
        ReportFanOut(state, "server_", subscribers, a);
        ReportFanOut(state, "redis_", subscribers, b);
        state.counters["ratio"] = b.rate() > 0 ? a.rate() / b.rate() : 0;
    }
}

// ---- the bare ENet echo server ---------------------------------------------------------------

// One ENet host on the port; the first asked for any port, the others share it (SO_REUSEPORT).
ENetHost* EchoHost(std::uint16_t port) {
    ENetHost* host = enet_host_create(nullptr, 4095, 2, 0, 0);
    if (!host) return nullptr;
    const int on = 1;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    if (setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 || enet_socket_bind(host->socket, &address) != 0) {
        enet_host_destroy(host);
        return nullptr;
    }
    // The same socket buffers as revline-server.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
    return host;
}

[[noreturn]] void EchoLoop(ENetHost* host) {
    ENetEvent e;
    for (;;) {
        int r = enet_host_service(host, &e, 2);
        while (r > 0) {
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                // Back on the channel it came on, with its own reliability.
                enet_peer_send(e.peer, e.channelID, e.packet);
            }
            r = enet_host_check_events(host, &e);
        }
        enet_host_flush(host);
    }
}

// The bare ENet echo with as many hosts, each on a thread of its own, as revline-server has with
// --enet-threads.
int EchoServer(const std::string& portFile, std::size_t threads) {
    enet_initialize();
    enet_time_get();
    std::vector<ENetHost*> hosts;
    ENetHost* first = EchoHost(0);
    if (!first) return 1;
    hosts.push_back(first);
    ENetAddress bound{};
    enet_socket_get_address(first->socket, &bound);
    for (std::size_t i = 1; i < threads; ++i) {
        ENetHost* h = EchoHost(bound.port);
        if (!h) return 1;
        hosts.push_back(h);
    }
    {
        std::ofstream(portFile + ".tmp") << bound.port << "\n";
        std::filesystem::rename(portFile + ".tmp", portFile);
    }
    for (std::size_t i = 1; i < hosts.size(); ++i) std::thread(EchoLoop, hosts[i]).detach();
    EchoLoop(hosts.front());
}

}  // namespace
}  // namespace rl::bench

BENCHMARK(rl::bench::RelayThroughServer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::RelayThroughServerWebSocket)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::EchoBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::RelayByCores)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::EchoByCores)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::ChatFanOut)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::ChatFanOutRedis)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::ChatFanOutBesideRedis)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::MemoryPerConnectionAndRoom)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::MemoryPerConnectionAndRoomWebSocket)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(rl::bench::WebSocketConnectionCeiling)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--echo-server")
        return rl::bench::EchoServer(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

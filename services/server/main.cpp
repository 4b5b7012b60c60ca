// revline-server: the room service and the chat service in one foreground process.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "options/CommandLineOptions.h"

#include "files/RegularFile.h"
#include "server/ClusterOptions.h"
#include "server/Database.h"
#include "server/EnetSetup.h"
#include "server/EnetTransport.h"
#include "server/EnetWorkers.h"
#include "server/IdentityFile.h"
#include "server/LadderClient.h"
#include "server/RedisCluster.h"
#include "server/RedisLadder.h"
#include "server/RoomRules.h"
#include "server/ServerCore.h"
#include "server/SqliteBindings.h"
#include "server/SqliteLadder.h"
#include "server/ThreadedLadder.h"
#include "server/TransportPair.h"
#include "server/WsTransport.h"

namespace {

using namespace rl::server;

// Written next to the target and renamed into place, so a reader never sees half a file; only a
// regular file is ever replaced.
bool WriteWhole(const std::string& path, const std::string& text, const char* what, mode_t mode = 0644) {
    std::string error;
    if (rl::files::WriteRegularFile(path, text, error, mode)) return true;
    std::cerr << "revline-server: cannot write the " << what << " file " << error << std::endl;
    return false;
}

// The server's lasting records: $REVLINE_SERVER_STATE_DIR, else the user's state folder.
std::string DefaultDatabase() {
    // An empty variable counts as unset and falls through to the next. The first one names the
    // folder itself, while the other two get a revline-server folder beneath them. With none set,
    // the database lands in the working directory as ./server.db.
    std::filesystem::path dir;
    if (const char* env = std::getenv("REVLINE_SERVER_STATE_DIR"); env && *env) dir = env;
    else if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) dir = std::filesystem::path(state) / "revline-server";
    else if (const char* home = std::getenv("HOME"); home && *home) dir = std::filesystem::path(home) / ".local/state/revline-server";
    else dir = ".";
    return (dir / "server.db").string();
}

// Opens the database (its folder made when missing) and carries over an older server's
// identity file; nullptr after saying why.
std::unique_ptr<Database> OpenDatabase(const std::string& path, const std::string& identityFile) {
    std::error_code ec;
    // A bare name such as "server.db" has no parent, so there is nothing to create. A failure to
    // create the folder is not reported here: Database::Open runs into it next, and its message is
    // the one printed.
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    std::string error;
    auto db = Database::Open(path, error);
    if (!db) {
        std::cerr << "revline-server: " << error << std::endl;
        return nullptr;
    }
    if (identityFile.empty()) return db;
    BindingList old;
    if (!ReadIdentityFile(identityFile, old, error)) {
        std::cerr << "revline-server: " << error << std::endl;
        return nullptr;
    }
    // This binding store lives just for the import; main builds the one the core uses, with the
    // --max-identities cap, once the database is returned. The test below asks whether there is a
    // result at all, so an import that adds none of the old bindings is still a success.
    const auto added = SqliteBindings(*db, 0).import(old);
    if (!added) {
        std::cerr << "revline-server: cannot write the bindings of " << identityFile << " into " << path << ": "
                  << db->lastError() << std::endl;
        return nullptr;
    }
    std::cout << "revline-server: " << *added << " of " << old.size() << " bound user ids taken from " << identityFile
              << " into " << path << " (the database keeps them now; the file is no longer written)" << std::endl;
    return db;
}

// Supplies the default of --content-dir, so the order is: the option, then a non-empty environment
// variable, then the path compiled in.
std::string DefaultContentDir() {
    if (const char* env = std::getenv("REVLINE_CONTENT_DIR"); env && *env) return env;
    return REVLINE_SERVER_DEFAULT_CONTENT_DIR;
}

// SIGTERM and SIGINT arrive as readable bytes on a descriptor instead of in a handler.
int StopSignals() {
    // Blocking has to come with the descriptor: an unblocked SIGTERM would still take its default
    // action and end the process before the loop could read it. SFD_NONBLOCK lets the loop ask on
    // each pass without stalling.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

// Takes one pending signal off the descriptor. With none pending the read returns -1, which does
// not equal the structure's size, so the answer is false and the loop goes on.
bool StopRequested(int fd) {
    signalfd_siginfo info;
    return read(fd, &info, sizeof info) == sizeof info;
}

}  // namespace

// Settles the command line before opening anything, then builds from the bottom up: database,
// ladder, transports, core, cluster node. The later objects hold pointers or references to earlier
// ones, and locals are destroyed in reverse, so their declaration order matters. A bad argument
// exits with 2; a failed start or an unwritten stats file exits with 1.
int main(int argc, char** argv) {
    cxxopts::Options options("revline-server",
                             "RevLine's room and chat service (ENet over UDP and WebSocket over TCP, runs in the foreground)");
    options.add_options()
        ("host", "address to listen on", cxxopts::value<std::string>()->default_value("127.0.0.1"))
        ("port", "UDP port; 0 picks a free one", cxxopts::value<int>()->default_value("7350"))
        ("port-file", "write the port in use to this file", cxxopts::value<std::string>())
        ("enet-threads", "ENet hosts sharing the UDP port, each on a thread of its own and holding up to 4,095 "
                         "players; 1: one host on the core's thread",
         cxxopts::value<int>()->default_value("1"))
        ("ws-host", "address the WebSocket listener binds (default: --host)", cxxopts::value<std::string>())
        ("ws-port", "WebSocket TCP port; 0 picks a free one (default 7351; with --port 0, a free one)",
         cxxopts::value<int>())
        ("ws-port-file", "write the WebSocket port in use to this file", cxxopts::value<std::string>())
        ("ws-cert", "PEM certificate: the WebSocket listener speaks wss:// (needs --ws-key)", cxxopts::value<std::string>())
        ("ws-key", "PEM private key of --ws-cert", cxxopts::value<std::string>())
        ("ws-origin", "page origins browsers may connect from, comma separated; * any (default: any on loopback, "
                      "none otherwise)",
         cxxopts::value<std::vector<std::string>>())
        ("content-dir", "the game's content folder (room rules, nations, tracks, bikes)",
         cxxopts::value<std::string>()->default_value(DefaultContentDir()))
        ("max-ccu", "players connected at most", cxxopts::value<int>()->default_value("4000"))
        ("max-rooms", "rooms at most", cxxopts::value<int>()->default_value("4000"))
        ("max-per-address", "connections per address at most; 0: no limit (default: the room rules')",
         cxxopts::value<int>())
        ("connect-rate", "new connections per second and address, burst 2x; 0: no limit (default: the room rules')",
         cxxopts::value<double>())
        ("rate-scale", "multiplies every per-client rate limit", cxxopts::value<double>()->default_value("1"))
        ("stats-file", "write the counters here as JSON on SIGTERM or SIGINT", cxxopts::value<std::string>())
        ("db", "the server's database (SQLite): user id bindings, ratings, leagues, boards",
         cxxopts::value<std::string>()->default_value(DefaultDatabase()))
        ("max-identities", "user ids the database binds at most; when full, new ones are refused",
         cxxopts::value<long long>()->default_value("10000000"))
        ("identity-rate", "new user ids per hour and address, burst 2x; 0: no limit",
         cxxopts::value<double>()->default_value("60"))
        ("identity-file", "an older server's identity file: its bindings are taken into the database at start",
         cxxopts::value<std::string>())
        ("quiet", "no line per connection")
        ("h,help", "show this help");
    // Has to run before the parse, or the cluster options would be rejected as unknown;
    // ReadClusterOptions picks their values up further down.
    AddClusterOptions(options);
    cxxopts::ParseResult args;
    try {
        args = options.parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "revline-server: " << e.what() << "\n" << options.help() << std::endl;
        return 2;
    }
    if (args.count("help")) {
        std::cout << options.help() << std::endl;
        return 0;
    }
    // No positional arguments are declared, so a stray word, such as a port number without its
    // --port, ends up here and stops the start instead of being ignored.
    if (!args.unmatched().empty()) {
        std::cerr << "revline-server: unexpected argument \"" << args.unmatched().front() << "\"" << std::endl;
        return 2;
    }
    std::string error;
    // Refused now rather than at the stop, hours later, when the counters are due (and a device
    // or folder given as the identity file is no file of bindings either).
    for (const char* option : {"port-file", "stats-file", "identity-file"}) {
        if (!args.count(option)) continue;
        const std::string path = args[option].as<std::string>();
        if (path.empty() || !rl::files::Replaceable(path, error)) {
            std::cerr << "revline-server: --" << option << " " << (path.empty() ? "needs a path" : error) << std::endl;
            return 2;
        }
    }
    const int port = args["port"].as<int>();
    // With --port 0 and no --ws-port this gives 0, so a run on free ports does not collide on
    // 7351. With --port 9000 it gives 7351, and an explicit --ws-port wins in both cases.
    const int wsPort = args.count("ws-port") ? args["ws-port"].as<int>() : port == 0 ? 0 : 7351;
    const int maxCcu = args["max-ccu"].as<int>(), maxRooms = args["max-rooms"].as<int>();
    const int enetThreads = args["enet-threads"].as<int>();
    const double rateScale = args["rate-scale"].as<double>();
    // These two options have no default value, and reading an absent one would throw, so count()
    // is asked first. Absent means acceptable: the configuration keeps its own figure.
    const bool addressOk = (!args.count("max-per-address") || args["max-per-address"].as<int>() >= 0) &&
                           (!args.count("connect-rate") || args["connect-rate"].as<double>() >= 0);
    const long long maxIdentities = args["max-identities"].as<long long>();
    const double identityRate = args["identity-rate"].as<double>();
    const bool identityOk = maxIdentities >= 1 && identityRate >= 0 && identityRate <= 1e6;
    // The range checks come before the casts to uint16_t and size_t below, which would otherwise
    // wrap a negative or oversized number into a plausible one. !(rateScale > 0) is written that
    // way round so that a NaN is refused as well.
    if (port < 0 || port > 65535 || wsPort < 0 || wsPort > 65535 || maxCcu < 1 || maxRooms < 1 || enetThreads < 1 ||
        enetThreads > 64 || !addressOk || !(rateScale > 0) || !identityOk) {
        std::cerr << "revline-server: --port and --ws-port are 0..65535, --enet-threads 1..64, --max-ccu, --max-rooms, "
                     "--max-identities and --rate-scale are positive, --max-per-address, --connect-rate and "
                     "--identity-rate (at most 1e6) are 0 or more"
                  << std::endl;
        return 2;
    }

    int exitCode = 0;
    // An empty result with exitCode still 0 means the server runs alone; a nonzero exitCode ends
    // the start. The later tests of `cluster` and `node` rest on this distinction.
    std::optional<ClusterConfig> cluster = ReadClusterOptions(args, exitCode);
    if (exitCode != 0) return exitCode;
    // Loaded ahead of the database, so a wrong content folder ends the start without creating or
    // changing any records.
    auto rules = RoomRules::Load(args["content-dir"].as<std::string>(), error);
    if (!rules) {
        std::cerr << "revline-server: " << error << std::endl;
        return 1;
    }
    // Blocked before any thread starts (the ladder's, the ENet hosts'), so that every thread
    // leaves them to the descriptor.
    const int signals = StopSignals();
    const std::string identityFile = args.count("identity-file") ? args["identity-file"].as<std::string>() : "";
    auto db = OpenDatabase(args["db"].as<std::string>(), identityFile);
    if (!db) return 1;
    // Refers to the database that `db` owns, and the core gets a pointer to it through the
    // configuration, so both must outlive the core.
    SqliteBindings bindings(*db, static_cast<std::size_t>(maxIdentities));
    // The ladder: the node's own file when alone; in a cluster Redis, so every node sees the
    // same one, reached from a worker thread so that the loop never waits on it.
    SqliteLadder sqliteLadder(*db);
    // Built in either mode, but the core uses it only without a cluster; config.ladder makes the
    // choice below.
    DirectLadder localLadder(sqliteLadder);
    std::unique_ptr<ThreadedLadder> sharedLadder;
    if (cluster)
        sharedLadder = std::make_unique<ThreadedLadder>([c = *cluster] {
            // `c` is a copy of the settings, so the factory can run on the worker thread without
            // touching `cluster`, whose public addresses main still fills in further down.
            return std::make_unique<RedisLadder>(c.redisHost, c.redisPort, c.redisDb, c.nodeId, c.sentinels, c.masterName);
        });

    // One host on the core's thread, or several on threads of their own (EnetWorkers); the loop
    // below drives either the same way.
    std::unique_ptr<EnetTransport> single;
    std::unique_ptr<EnetWorkers> pool;
    const std::string host = args["host"].as<std::string>();
    if (enetThreads == 1) {
        // Leaves 64 peer slots beyond the player limit, within what one host can hold: the default
        // of 4000 gives 4064, while a larger --max-ccu is cut at kMaxPeersPerHost.
        const std::size_t peers = std::min<std::size_t>(static_cast<std::size_t>(maxCcu) + 64, kMaxPeersPerHost);
        single = EnetTransport::Listen(host, static_cast<std::uint16_t>(port), peers, error);
    } else {
        // The kernel spreads clients by their address, not evenly: every host may take a whole
        // host's worth.
        pool = EnetWorkers::Listen(host, static_cast<std::uint16_t>(port), static_cast<std::size_t>(enetThreads),
                                   kMaxPeersPerHost, error);
    }
    // Just one of the two was attempted, so both being null means that this attempt failed and
    // `error` says why.
    if (!single && !pool) {
        std::cerr << "revline-server: " << error << std::endl;
        return 1;
    }
    Transport& enet = pool ? static_cast<Transport&>(*pool) : *single;
    // The port actually bound, which differs from `port` when 0 was asked for. The port file, the
    // public addresses and the start message use this one.
    const std::uint16_t enetPort = pool ? pool->port() : single->port();
    // These four lambdas forward to whichever of pool and single exists, so neither the main loop
    // nor the shutdown loop needs to know how many hosts there are.
    auto enetFd = [&] { return pool ? pool->wakeFd() : single->socketFd(); };
    auto enetService = [&](ServerCore& core, std::uint32_t ms) { pool ? pool->service(core, ms) : single->service(core, ms); };
    auto enetFlush = [&](double now) { pool ? pool->flush(now) : single->flush(now); };
    auto enetIdle = [&] { return pool ? pool->idle() : single->idle(); };

    WsListenOptions wsOptions;
    wsOptions.host = args.count("ws-host") ? args["ws-host"].as<std::string>() : args["host"].as<std::string>();
    wsOptions.port = static_cast<std::uint16_t>(wsPort);
    if (args.count("ws-cert")) wsOptions.certFile = args["ws-cert"].as<std::string>();
    if (args.count("ws-key")) wsOptions.keyFile = args["ws-key"].as<std::string>();
    if (args.count("ws-origin")) wsOptions.origins = args["ws-origin"].as<std::vector<std::string>>();
    auto ws = WsTransport::Listen(wsOptions, error);
    if (!ws) {
        std::cerr << "revline-server: " << error << std::endl;
        return 1;
    }
    // The core sends and disconnects through this one object. Accepting, reading and flushing stay
    // with main, which drives each listener directly and keeps ownership of both.
    TransportPair transports(enet, ws.get());

    ServerConfig config;
    config.maxCcu = static_cast<std::size_t>(maxCcu);
    config.maxRooms = static_cast<std::size_t>(maxRooms);
    if (args.count("max-per-address")) config.address.maxPerAddress = args["max-per-address"].as<int>();
    if (args.count("connect-rate")) config.address.connectRate = args["connect-rate"].as<double>();
    config.address.rateScale = rateScale;
    config.bindings = &bindings;
    config.ladder = sharedLadder ? static_cast<LadderClient*>(sharedLadder.get()) : &localLadder;
    // The option counts per hour, the limiter per second: 60 becomes about 0.0167 a second with a
    // burst of 120. The floor of 1 matters for small rates: 0.25 an hour would give a burst of
    // 0.5, less than a single new id.
    config.identity.newPerAddress = {identityRate / 3600.0, std::max(1.0, 2 * identityRate)};
    // The rules are moved into the core, so `rules` must not be read after this line.
    ServerCore core(transports, config, std::move(*rules));
    if (!args.count("quiet")) core.setLog([](const std::string& line) { std::cout << line << std::endl; });

    std::optional<RedisCluster> node;
    if (cluster) {
        // An address ending in a colon asks for the port in use: "play.example.org:" becomes
        // "play.example.org:7350". This has to wait until the listener is bound, since port 0 has
        // no number before that. The address must not be empty here.
        if (cluster->publicAddress.back() == ':') cluster->publicAddress += std::to_string(enetPort);
        if (cluster->publicWsAddress.empty()) {
            // Without one of its own, WebSocket players reach this node on the public host at the port in use.
            const std::string& at = cluster->publicAddress;
            const std::string hostPart = at.substr(0, at.front() == '[' ? at.find("]:") + 1 : at.rfind(':'));
            cluster->publicWsAddress = (ws->secure() ? "wss://" : "ws://") + hostPart + ":" + std::to_string(ws->port());
        }
        // Created after both public addresses are final. Being declared after the core, the node
        // is also destroyed before it.
        node.emplace(core, *cluster, [](const std::string& line) { std::cout << line << std::endl; });
        core.setCluster(&*node);
    }

    // Written once both listeners are bound, so a script that waits for the file can connect as
    // soon as it appears.
    if (args.count("port-file") && !WriteWhole(args["port-file"].as<std::string>(), std::to_string(enetPort) + "\n", "port"))
        return 1;
    if (args.count("ws-port-file") && !WriteWhole(args["ws-port-file"].as<std::string>(), std::to_string(ws->port()) + "\n", "WebSocket port"))
        return 1;
    std::cout << "revline-server listening on " << args["host"].as<std::string>() << ":" << enetPort
              << " (ENet) and " << (ws->secure() ? "wss://" : "ws://") << wsOptions.host << ":" << ws->port() << std::endl;

    // Seconds since the start on a monotonic clock, so a change of the system time cannot make
    // timeouts jump. The core, the node and the ENet flush share this one time base.
    const auto start = std::chrono::steady_clock::now();
    auto clock = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<pollfd> waitOn;
    while (!StopRequested(signals)) {
        // Woken by a player's packet or message or by Redis, whichever comes first; never blocked by Redis.
        waitOn.assign(1, pollfd{enetFd(), POLLIN, 0});
        ws->addPollFds(waitOn);
        if (node) node->addPollFds(waitOn);
        // Waits at most 2 ms, so ticks keep coming without traffic, and not at all while the core
        // is behind. The result is not needed: each service call finds out for itself what is
        // ready. The signal descriptor is not among those polled, so an idle server notices a stop
        // when this wait runs out.
        poll(waitOn.data(), waitOn.size(), core.behind() ? 0 : 2);
        // No wait here, as poll has already done it. Both transports hand over their input before
        // the tick, so the tick works with what has just arrived.
        enetService(core, 0);
        ws->service(core);
        core.tick(clock());
        if (node) node->service(clock());
        // The poll comes before the next service: what is queued leaves now.
        enetFlush(clock());
        ws->flush();
    }

    core.shutdown();
    // The goodbyes leave and the peers acknowledge their disconnect (the transport drops the
    // ones that do not within a couple of seconds).
    const double stopAt = clock();
    if (node) node->leave();
    // Ends as soon as both transports are idle and the node, if there is one, has settled, or
    // after 3 seconds at the latest. There is no poll in this loop: the 5 ms given to the ENet
    // service pace it.
    while ((!enetIdle() || !ws->idle() || (node && !node->settled())) && clock() - stopAt < 3) {
        enetService(core, 5);
        ws->service(core);
        if (node) node->service(clock());
        enetFlush(clock());
    }
    std::cout << "revline-server stopped: " << core.stats().connectionsOpened << " connections, "
              << core.stats().roomsCreated << " rooms, " << core.stats().messagesRelayed << " messages relayed"
              << std::endl;
    // True without --stats-file; otherwise the file is written here, after the shutdown, so the
    // counters include the closing phase. A failed write turns the exit code into 1 even though
    // the server ran normally.
    const bool statsSaved = !args.count("stats-file") || WriteWhole(args["stats-file"].as<std::string>(), core.stats().ToJson(), "stats");
    close(signals);
    return statsSaved ? 0 : 1;
}

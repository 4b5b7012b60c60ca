/*
 * Declares the command line options for joining a cluster and turns the parsed arguments into a
 * checked ClusterConfig. The Redis address comes either straight from a URL or through a list of
 * Sentinels, and host names on both paths are resolved to numeric addresses before they are
 * stored. An empty result has two meanings, told apart by exitCode: 0 means no cluster was asked
 * for, while 2 (bad options) or 1 (a host that could not be found) means startup failed and the
 * reason is already on stderr.
 */
#include "server/ClusterOptions.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <cctype>
#include <iostream>

namespace rl::server {
namespace {

// The name is looked up once: a lookup while reconnecting would block the relay loop.
std::string NumericHost(const std::string& host, std::string& error) {
    addrinfo hints{};
    // Accepts IPv4 and IPv6 alike; only the first address found is used.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        error = "cannot find the Redis host " + host;
        return {};
    }
    char text[INET6_ADDRSTRLEN] = "";
    // The address bytes sit at a different place in each family's struct, so the cast has to
    // follow ai_family.
    const void* at = found->ai_family == AF_INET6
                         ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr)
                         : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr);
    // The text must be written before freeaddrinfo, because the source pointer leads into the list
    // being freed.
    inet_ntop(found->ai_family, at, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

bool IsPort(const std::string& text) {
    // Five digits at most keeps std::stoi within int, so it cannot throw. "99999" gets past this
    // line and is refused by the range check below; "0" is refused there too.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int number = std::stoi(text);
    return number >= 1 && number <= 65535;
}

// host, host:port, [v6] or [v6]:port: the host and the port text (empty when none was given).
bool SplitAddress(const std::string& at, std::string& host, std::string& port) {
    // Commas are refused because they separate entries in the Sentinel list.
    if (at.empty() || at.find_first_of("\t\n ,") != std::string::npos) return false;
    host = at;
    port.clear();
    if (at.front() == '[') {
        const auto close = at.find(']');
        if (close == std::string::npos || close == 1) return false;
        // The brackets are dropped from the host: for "[::1]:6379" the closing one is at index 4,
        // which gives host "::1" and port "6379". A close at index 1 would be "[]", with no host
        // in it.
        host = at.substr(1, close - 1);
        if (close + 1 < at.size()) {
            if (at[close + 1] != ':') return false;
            port = at.substr(close + 2);
            // A colon promises a port, so "[::1]:" is an error and not an address without one.
            if (port.empty()) return false;
        }
    } else if (const auto colon = at.find(':'); colon != std::string::npos) {
        if (colon == 0 || at.find(':', colon + 1) != std::string::npos) return false;  // a bare v6 needs brackets
        host = at.substr(0, colon);
        port = at.substr(colon + 1);
        if (port.empty()) return false;
    }
    return port.empty() || IsPort(port);
}

bool ReadSentinels(const std::string& list, ClusterConfig& config, int& exitCode) {
    std::size_t start = 0;
    // The bound is inclusive so that a trailing comma is caught: in "a:1," the next start equals
    // the size, and the empty last piece is refused. For "a:1,b:2" start ends at 8, past the size
    // of 7, and the loop stops. An empty list is refused on the first pass.
    while (start <= list.size()) {
        const auto comma = std::min(list.find(',', start), list.size());
        std::string host, port, error;
        // Unlike the public address, a Sentinel must name its port.
        if (!SplitAddress(list.substr(start, comma - start), host, port) || port.empty()) {
            std::cerr << "revline-server: --redis-sentinel wants host:port[,host:port...], not \"" << list << "\""
                      << std::endl;
            exitCode = 2;
            return false;
        }
        host = NumericHost(host, error);
        if (host.empty()) {
            std::cerr << "revline-server: " << error << std::endl;
            exitCode = 1;
            return false;
        }
        // SplitAddress has already checked the port's digits and range, so this conversion cannot
        // fail.
        config.sentinels.push_back({host, std::stoi(port)});
        start = comma + 1;
    }
    return true;
}

}  // namespace

// Only node-ttl has a default, so ReadClusterOptions can read it unconditionally but has to test
// count() before reading the others.
void AddClusterOptions(cxxopts::Options& options) {
    options.add_options()
        ("redis", "join the cluster of nodes sharing this Redis: redis://host:port[/db]", cxxopts::value<std::string>())
        ("redis-sentinel", "or join through the primary these Redis Sentinels name: host:port[,host:port...]",
         cxxopts::value<std::string>())
        ("redis-master", "the name the Sentinels watch the primary under", cxxopts::value<std::string>())
        ("node-id", "this node's name in the cluster (letters, digits, - and _)", cxxopts::value<std::string>())
        ("public-address", "host:port the players reach this node at (redirects point here)",
         cxxopts::value<std::string>())
        ("public-ws-address", "ws://host:port (or wss://) its WebSocket players reach this node at (default: "
                              "ws:// or wss:// on the --public-address host and the WebSocket port in use)",
         cxxopts::value<std::string>())
        ("node-ttl", "seconds a silent node keeps its rooms in the cluster's directory",
         cxxopts::value<double>()->default_value("3"));
}

std::optional<ClusterConfig> ReadClusterOptions(const cxxopts::ParseResult& args, int& exitCode) {
    exitCode = 0;
    const bool direct = args.count("redis") > 0, watched = args.count("redis-sentinel") > 0;
    if (!direct && !watched) return std::nullopt;
    // Set ahead so that the returns below report bad options unless they choose another code.
    exitCode = 2;
    ClusterConfig cluster;
    std::string error;
    // Neither option was ruled out above, so equal flags mean both were given. The second test
    // ties --redis-master to --redis-sentinel: either one without the other is refused, and so is
    // --redis with --redis-master.
    if (direct == watched || watched != (args.count("redis-master") > 0)) {
        std::cerr << "revline-server: give either --redis, or --redis-sentinel with --redis-master" << std::endl;
        return std::nullopt;
    }
    if (direct) {
        if (!ParseRedisUrl(args["redis"].as<std::string>(), cluster, error)) {
            std::cerr << "revline-server: " << error << std::endl;
            return std::nullopt;
        }
        cluster.redisHost = NumericHost(cluster.redisHost, error);
        if (cluster.redisHost.empty()) {
            std::cerr << "revline-server: " << error << std::endl;
            exitCode = 1;
            return std::nullopt;
        }
    } else {
        if (!ReadSentinels(args["redis-sentinel"].as<std::string>(), cluster, exitCode)) return std::nullopt;
        exitCode = 2;
        cluster.redisHost.clear();  // until a Sentinel names the primary
        cluster.masterName = args["redis-master"].as<std::string>();
        const std::string& name = cluster.masterName;
        if (name.empty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), [](char c) {
                // The cast matters: isalnum is undefined for negative values, which a plain char
                // can hold for non-ASCII bytes.
                return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
            })) {
            std::cerr << "revline-server: --redis-master is a name of letters, digits, '.', - and _" << std::endl;
            return std::nullopt;
        }
    }
    // A missing node id or public address becomes an empty string, which the checks below refuse,
    // so both are required in a cluster.
    cluster.nodeId = args.count("node-id") ? args["node-id"].as<std::string>() : "";
    cluster.publicAddress = args.count("public-address") ? args["public-address"].as<std::string>() : "";
    cluster.nodeTtl = args["node-ttl"].as<double>();
    const std::string& id = cluster.nodeId;
    const bool idOk = !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_';
    });
    std::string host, port;
    // 58 characters plus a colon and a five-digit port come to 64, the same limit the WebSocket
    // address has below.
    const bool addressOk = cluster.publicAddress.size() <= 58 && SplitAddress(cluster.publicAddress, host, port);
    // The negated range also refuses NaN, for which both comparisons are false.
    if (!idOk || !addressOk || !(cluster.nodeTtl >= 0.3 && cluster.nodeTtl <= 3600)) {
        std::cerr << "revline-server: --redis needs --node-id (letters, digits, - and _), --public-address "
                     "host[:port] or [v6][:port] with a port of 1..65535 (without a port: the one in use), and "
                     "--node-ttl of 0.3 s to 3600 s"
                  << std::endl;
        return std::nullopt;
    }
    // An address given without a port is stored with a trailing colon, as "host:".
    if (port.empty()) cluster.publicAddress += ":";
    cluster.publicWsAddress = args.count("public-ws-address") ? args["public-ws-address"].as<std::string>() : "";
    const std::string& wsAt = cluster.publicWsAddress;
    // Empty is allowed, as the option may be left out.
    if (!wsAt.empty() && (wsAt.size() > 64 || !(wsAt.starts_with("ws://") || wsAt.starts_with("wss://")))) {
        std::cerr << "revline-server: --public-ws-address is ws://host:port or wss://host:port" << std::endl;
        return std::nullopt;
    }
    // Reached only when every check has passed; until here the code still said failure.
    exitCode = 0;
    return cluster;
}

}  // namespace rl::server

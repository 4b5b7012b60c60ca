#pragma once
// revline-server's cluster options: one Redis (--redis URL) or the primary that Redis Sentinel
// names (--redis-sentinel host:port,... --redis-master NAME), this node's id, public address and
// liveness expiry.
#include <optional>

#include "options/CommandLineOptions.h"

#include "server/RedisCluster.h"

namespace rl::server {

void AddClusterOptions(cxxopts::Options& options);

// nullopt with `exitCode` 0 when no cluster is asked for; nullopt with the reason printed and
// `exitCode` 2 (bad options) or 1 (a host that cannot be found) when the options do not hold.
// A public address without a port ends in ':' (the port in use goes there once listening).
std::optional<ClusterConfig> ReadClusterOptions(const cxxopts::ParseResult& args, int& exitCode);

}  // namespace rl::server

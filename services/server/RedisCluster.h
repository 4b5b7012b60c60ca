#pragma once
// This node's part in a cluster of revline-server nodes sharing one Redis: it publishes its
// liveness, counts and rooms, reads the other nodes', answers joins for rooms elsewhere with a
// redirect and a ticket, checks bound identities, and carries chat between the nodes. Nothing
// here waits for Redis; while Redis is away the node serves what it holds and refuses what needs
// the others.
#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/ClusterPort.h"
#include "server/RedisLink.h"

namespace rl::server {

class ServerCore;

struct ClusterConfig {
    std::string redisHost = "127.0.0.1";
    int redisPort = 6379;
    int redisDb = 0;
    std::string nodeId;
    std::string publicAddress;  // host:port the players reach this node at
    std::string publicWsAddress;  // ws://host:port (or wss://) its WebSocket players reach it at; empty: none
    double nodeTtl = 3.0;       // liveness and room keys expire this long after the last refresh
    double ticketTtl = 10.0;    // a redirect's ticket is good this long
    // With Sentinels, the primary is the one they name for masterName (redisHost is empty until then).
    std::vector<std::pair<std::string, int>> sentinels;
    std::string masterName;
};

// "redis://host:port[/db]"; false and a reason for anything else.
bool ParseRedisUrl(const std::string& url, ClusterConfig& config, std::string& error);

class RedisCluster final : public ClusterPort {
public:
    RedisCluster(ServerCore& core, ClusterConfig config, std::function<void(const std::string&)> log);
    // Reads and writes what Redis allows now, and refreshes what is due. Call it every loop.
    void service(double now);
    // Adds the Redis descriptors to wait on, so that a reply wakes the loop at once.
    void addPollFds(std::vector<pollfd>& fds) const;
    // Stopping: takes this node and its rooms out of the directory now rather than at expiry.
    void leave();
    // Nothing sent to Redis is still waiting for its answer.
    bool settled() const { return pending_ == 0 || !commands_.up(); }

    bool reachable() const override;
    void claimRoomName(ConnId conn, const proto::CreateRoom& request) override;
    void findRoom(ConnId conn, const std::string& userId, const std::string& name) override;
    void checkTicket(ConnId conn, const std::string& userId, const std::string& name, const std::string& ticket) override;
    bool publishChat(const std::string& channel, const proto::ChatLine& line) override;
    void forEachRemoteListed(const std::function<bool(const proto::RoomInfo&)>& f) const override;
    std::optional<proto::Counts> counts() const override;
    void checkIdentity(ConnId conn, const std::string& userId, const std::string& token) override;

private:
    struct RemoteNode {
        std::string address, wsAddress;
        std::uint32_t players = 0, rooms = 0;
        std::vector<proto::RoomInfo> listed;
    };
    struct ChatMirror {
        std::uint64_t lastSeq = 0;
        std::deque<std::pair<std::uint64_t, proto::ChatLine>> lines;
    };

    void feedChanged(bool up);
    void trouble(const std::string& why);
    // Asks the Sentinels which server is the primary now, and points both links there.
    void followPrimary(double now);
    void nextSentinel();
    void refresh();
    void publishRooms(bool all);
    // This node's user ids, and how many players are online on other nodes only.
    void publishPlayers();
    void readNodes();
    void readNode(const std::string& id);
    void readList(const std::string& id);
    void onFeed(const redisReply* reply);
    void chatArrived(const std::string& channel, const std::string& entry);
    void reseedChat();
    std::string listText() const;

    ServerCore& core_;
    ClusterConfig config_;
    std::function<void(const std::string&)> log_;
    std::map<std::string, RemoteNode> remote_;
    std::set<std::string> publishedRooms_;
    std::set<std::string> publishedPlayers_;
    // A player whose room client was sent to another node keeps its chat client here: counting
    // each node's players would count it twice. Players online elsewhere and not here, as of the
    // last refresh; nullopt before the first answer.
    std::optional<std::uint32_t> elsewhereOnly_;
    std::uint64_t publishedVersion_ = ~std::uint64_t{0};
    std::map<std::string, ChatMirror> chat_;
    std::set<std::string> troubleLogged_;
    double now_ = 0, lastRefresh_ = -1e9, lastPublish_ = -1e9;
    int pending_ = 0;  // leave()'s commands not yet answered
    bool leaving_ = false;
    bool subscribed_ = false, reseedDue_ = false, wasReachable_ = false, lossLogged_ = false;
    // Last, so that they go first: their pending callbacks may still reach the members above.
    RedisLink commands_;
    RedisLink feed_;  // pub/sub only
    std::unique_ptr<RedisLink> sentinel_;  // with Sentinels only: the one asked now
    std::size_t sentinelIndex_ = 0;
    double lastAsked_ = -1e9;
    bool asking_ = false;
};

}  // namespace rl::server

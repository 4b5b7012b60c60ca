/*
 * Joins this node to the others through Redis: it writes its address, counts, rooms and online
 * players under keys that expire, and reads the other nodes' into remote_. service() drives this:
 * it runs the links, notices Redis coming or going, refreshes on a timer and publishes room
 * changes in between. Commands and their replies use one link; a second carries the subscriptions
 * for chat lines and list changes. Room claims, joins across nodes, tickets and identity checks
 * are asked of Redis, and the callbacks hand the outcome to ServerCore.
 */
#include "server/RedisCluster.h"

#include <hiredis/hiredis.h>
#include <poll.h>

#include <algorithm>
#include <random>

#include "server/ClusterKeys.h"
#include "server/ServerCore.h"
#include "server/Crypto.h"

namespace rl::server {

using proto::Cause;

namespace {

// Publishing after a room change waits this long, so a burst of changes costs one write.
constexpr double kPublishDelay = 0.05;
constexpr long long kChatTtlMs = 30LL * 24 * 3600 * 1000;  // a channel silent this long goes

// Keeps the chat line, the history and the feed in step: one sequence number per line, so a node
// that reads the history while lines arrive takes each line once.
constexpr const char* kPublishScript = R"(
local seq = redis.call('INCR', KEYS[2])
local entry = seq .. '\t' .. ARGV[1] .. '\t' .. ARGV[2]
redis.call('RPUSH', KEYS[1], entry)
redis.call('LTRIM', KEYS[1], -tonumber(ARGV[4]), -1)
redis.call('PEXPIRE', KEYS[1], ARGV[5])
redis.call('PEXPIRE', KEYS[2], ARGV[5])
redis.call('PUBLISH', ARGV[3], entry)
return seq)";

// Takes a ticket for its own holder only, so that nobody else can spend it first.
constexpr const char* kTakeTicketScript = R"(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
redis.call('DEL', KEYS[1])
return 1)";

// Binds the user id to the token digest unless another digest holds it. A binding never
// expires: an id unused for a while must not pass to whoever asks next (PERSIST carries over the
// bindings that older nodes wrote with an expiry).
constexpr const char* kBindScript = R"(
local held = redis.call('GET', KEYS[1])
if held and held ~= ARGV[1] then return 0 end
if held then redis.call('PERSIST', KEYS[1]) else redis.call('SET', KEYS[1], ARGV[1]) end
return 1)";

// How many players the nodes' sets hold together, each once; the union is not kept.
constexpr const char* kCountPlayersScript = R"(
local n = redis.call('SUNIONSTORE', KEYS[1], unpack(KEYS, 2))
redis.call('DEL', KEYS[1])
return n)";

// Gives an empty string for anything but a string or status reply, a null one included, so callers
// that must tell a missing key from a failure test IsNil and IsError first.
std::string Str(const redisReply* r) {
    if (r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS)) return std::string(r->str, r->len);
    return {};
}
bool IsNil(const redisReply* r) { return r && r->type == REDIS_REPLY_NIL; }
// A null reply, which a callback gets when the link has gone, counts as an error. Nil does not: it
// is a proper answer, saying there is no such key.
bool IsError(const redisReply* r) { return !r || r->type == REDIS_REPLY_ERROR; }

// Cuts at the first maxParts - 1 separators and leaves the rest whole, so a chat text may itself
// hold tabs: "7\tann\ta\tb" cut into 3 gives "7", "ann" and "a\tb". Empty input gives one empty
// part, not none.
std::vector<std::string> Split(const std::string& s, char sep, std::size_t maxParts) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = s.find(sep, start);
        if (at == std::string::npos) break;
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(s.substr(start));
    return parts;
}

// Text that does not start with a number, or is too large for stoul, gives 0; a value beyond 32
// bits stops at UINT32_MAX.
std::uint32_t Number(const std::string& s) {
    try {
        return static_cast<std::uint32_t>(std::min<unsigned long>(std::stoul(s), UINT32_MAX));
    } catch (...) {
        return 0;
    }
}

// Redis takes its PX and PEXPIRE times as whole milliseconds: 2.5 becomes "2500".
std::string Ms(double seconds) { return std::to_string(static_cast<long long>(seconds * 1000)); }

// Redis is sent this digest for an identity, not the token itself.
std::string DigestHex(const std::string& token) { return HexOf(Sha256(token)); }

}  // namespace

bool ParseRedisUrl(const std::string& url, ClusterConfig& config, std::string& error) {
    const std::string scheme = "redis://";
    error = "--redis wants redis://host:port[/db], not \"" + url + "\"";
    if (url.rfind(scheme, 0) != 0) return false;
    std::string rest = url.substr(scheme.size());
    int db = 0;
    if (const auto slash = rest.find('/'); slash != std::string::npos) {
        const std::string dbText = rest.substr(slash + 1);
        if (dbText.empty() || dbText.size() > 4 || !std::all_of(dbText.begin(), dbText.end(), ::isdigit)) return false;
        db = std::stoi(dbText);
        rest = rest.substr(0, slash);
    }
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string portText = rest.substr(colon + 1);
    // Five digits at most keep stoi within range; the port test below then turns away values such
    // as 0 or 70000.
    if (portText.empty() || portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), ::isdigit)) return false;
    const int port = std::stoi(portText);
    if (port < 1 || port > 65535) return false;
    config.redisHost = rest.substr(0, colon);
    config.redisPort = port;
    config.redisDb = db;
    error.clear();
    return true;
}

// Two links to the same server, because a Redis connection with subscriptions by default accepts
// few other commands.
RedisCluster::RedisCluster(ServerCore& core, ClusterConfig config, std::function<void(const std::string&)> log)
    : core_(core),
      config_(std::move(config)),
      log_(std::move(log)),
      // The commands link needs nothing but to be up; service() reads that.
      commands_(config_.redisHost, config_.redisPort, config_.redisDb, config_.nodeTtl / 3, config_.nodeTtl, {},
                [this](const std::string& why) { trouble(why); }),
      feed_(config_.redisHost, config_.redisPort, config_.redisDb, config_.nodeTtl / 3, config_.nodeTtl,
            [this](bool up) { feedChanged(up); }, [this](const std::string& why) { trouble(why); }) {
    // The only place where channels enter chat_. chatArrived drops lines for a channel not in it,
    // so the core's channels must exist before this object is built.
    core_.chat().forEachChannel([this](const std::string& name) { chat_[name]; });
    if (!config_.sentinels.empty()) {
        // Any trouble on this link also moves it to the next configured Sentinel, so one that is
        // down does not end the search for the primary.
        const auto& [host, port] = config_.sentinels.front();
        sentinel_ = std::make_unique<RedisLink>(host, port, 0, config_.nodeTtl / 3, config_.nodeTtl, nullptr,
                                                [this](const std::string& why) {
                                                    trouble(why);
                                                    nextSentinel();
                                                });
        sentinel_->setName("Sentinel");
    }
}

// Goes round the list: with three Sentinels, 0, 1, 2, then 0 again. sentinel_ exists only when the
// list has an entry, so the modulo never divides by zero.
void RedisCluster::nextSentinel() {
    sentinelIndex_ = (sentinelIndex_ + 1) % config_.sentinels.size();
    const auto& [host, port] = config_.sentinels[sentinelIndex_];
    sentinel_->retarget(host, port);
}

// Asks the current Sentinel where the primary is, with one question open at a time and at most one
// per third of nodeTtl. An unusable answer moves on to the next Sentinel; a new address moves both
// Redis links.
void RedisCluster::followPrimary(double now) {
    sentinel_->service(now);
    if (asking_ || now - lastAsked_ < config_.nodeTtl / 3) return;
    lastAsked_ = now;
    asking_ = true;
    sentinel_->command({"SENTINEL", "get-master-addr-by-name", config_.masterName}, [this](const redisReply* r) {
        asking_ = false;
        if (!r) return;  // the link went; the next Sentinel is asked
        const bool named = r->type == REDIS_REPLY_ARRAY && r->elements == 2 &&
                           r->element[0]->type == REDIS_REPLY_STRING && r->element[1]->type == REDIS_REPLY_STRING;
        // Stays 0 when the answer has the wrong shape or the port is not one to five digits, and
        // the range test below refuses 0.
        int port = 0;
        if (named) {
            const std::string text = Str(r->element[1]);
            if (!text.empty() && text.size() <= 5 && std::all_of(text.begin(), text.end(), ::isdigit))
                port = std::stoi(text);
        }
        if (!named || port < 1 || port > 65535) {
            trouble("Sentinel at " + sentinel_->address() + " names no primary for \"" + config_.masterName + "\"" +
                    (r->type == REDIS_REPLY_ERROR ? ": " + Str(r) : ""));
            return nextSentinel();
        }
        const std::string host = Str(r->element[0]);
        // The usual answer: the primary has not moved, so the links are left alone.
        if (host == commands_.host() && port == commands_.port()) return;
        if (log_) log_("cluster: Sentinel names " + host + ":" + std::to_string(port) + " the primary of " +
                       config_.masterName + "; following it");
        // Both links have to move: chat published through one is expected back on the other, and
        // reachable() needs both.
        commands_.retarget(host, port);
        feed_.retarget(host, port);
    });
}

void RedisCluster::trouble(const std::string& why) {
    // Once per reason until the cluster is whole again: a retry every second says nothing new.
    if (!troubleLogged_.insert(why).second || !log_) return;
    log_("cluster: " + why);
}

// Two open links are not enough. publishChat counts on the feed to bring a line back to this
// node's own subscribers, which works only once the subscription is confirmed.
bool RedisCluster::reachable() const { return commands_.up() && feed_.up() && subscribed_; }

// Subscriptions belong to a connection and end with it, so each time the feed link comes up both
// are made afresh.
void RedisCluster::feedChanged(bool up) {
    subscribed_ = false;  // until Redis confirms the new subscriptions
    if (!up) return;
    feed_.subscribe({"PSUBSCRIBE", keys::kChatFeedPattern}, [this](const redisReply* r) { onFeed(r); });
    feed_.subscribe({"SUBSCRIBE", keys::kListsFeed}, [this](const redisReply* r) { onFeed(r); });
}

void RedisCluster::service(double now) {
    // Kept for publishRooms, which is called without a time and stamps lastPublish_ with it.
    now_ = now;
    if (sentinel_) followPrimary(now);
    commands_.service(now);
    feed_.service(now);
    const bool up = reachable();
    // Runs once per change of state, not on every pass.
    if (up != wasReachable_) {
        wasReachable_ = up;
        if (up) {
            if (log_) log_(lossLogged_ ? "cluster: Redis is back at " + commands_.address() + "; publishing this node again"
                                       : "cluster: node " + config_.nodeId + " joined through Redis at " +
                                             commands_.address());
            lossLogged_ = false;
            troubleLogged_.clear();
            lastRefresh_ = -1e9;  // re-publish everything now
            reseedDue_ = true;
            // Redis may have restarted empty, its line numbers with it: what we knew is no guide.
            for (auto& [name, mirror] : chat_) mirror = ChatMirror{};
        } else {
            if (!lossLogged_ && log_) log_("cluster: lost Redis; serving this node's rooms and chat alone");
            lossLogged_ = true;
            // What the other nodes last said can no longer be renewed, so their rooms leave the
            // lists until Redis is back and they are read again.
            remote_.clear();
            publishedRooms_.clear();
            publishedPlayers_.clear();
            elsewhereOnly_.reset();
            // An all-ones value stands for "nothing published", so the first publish after the
            // return sees the list as changed and announces it on the feed.
            publishedVersion_ = ~std::uint64_t{0};
            core_.remoteListChanged();
        }
    }
    // After leave() nothing may be published, or the keys it deleted would come back.
    if (!up || leaving_) return;
    if (reseedDue_) {
        reseedDue_ = false;
        reseedChat();
    }
    // Keys last one nodeTtl and are renewed every third of it, so a late round does not yet expire
    // them: with a ttl of 9 s, every 3 s.
    if (now - lastRefresh_ >= config_.nodeTtl / 3) {
        lastRefresh_ = now;
        refresh();
    } else if (core_.rooms().version() != publishedVersion_ && now - lastPublish_ >= kPublishDelay) {
        // The delay runs from the last publish: a change after a quiet spell goes out at once,
        // while further ones within the next 50 ms are gathered into one write.
        publishRooms(false);
    }
}

void RedisCluster::addPollFds(std::vector<pollfd>& fds) const {
    // sentinel_ is null when no Sentinels are configured, and a link without a socket has a
    // negative fd; both are left out.
    for (const RedisLink* link : {&commands_, &feed_, static_cast<const RedisLink*>(sentinel_.get())})
        if (link && link->fd() >= 0) fds.push_back(pollfd{link->fd(), link->events(), 0});
}

// Takes the node out of the cluster at once rather than waiting for its keys to expire. leaving_
// is set first so that service() stops publishing. If the commands link is down nothing is sent,
// and the keys run out by their ttl.
void RedisCluster::leave() {
    leaving_ = true;
    if (!commands_.up()) return;
    // The feed line follows the deletion of the node's list, so a node that reads the list on
    // hearing it finds it already empty.
    std::vector<std::vector<std::string>> steps{{"DEL", keys::Node(config_.nodeId)},
                                                {"DEL", keys::Listed(config_.nodeId)},
                                                {"DEL", keys::Players(config_.nodeId)},
                                                {"SREM", keys::kNodes, config_.nodeId},
                                                {"PUBLISH", keys::kListsFeed, config_.nodeId}};
    for (const std::string& name : publishedRooms_) steps.push_back({"DEL", keys::Room(name)});
    for (const auto& step : steps) {
        // Raised before the command goes out, because the callback lowers it; what remains is the
        // number of steps not yet answered.
        ++pending_;
        commands_.command(step, [this](const redisReply*) { --pending_; });
    }
}

// One line per listed room with name, players and places, such as "oval\t2\t4\n", for at most
// kMaxRoomListEntries rooms. readList on the other nodes takes this format apart, so the two must
// change together.
std::string RedisCluster::listText() const {
    std::string text;
    std::size_t n = 0;
    core_.rooms().forEachListed([&](const Room& room) {
        if (n++ >= proto::kMaxRoomListEntries) return false;
        const proto::RoomInfo info = room.info();
        text += info.name + "\t" + std::to_string(info.playerCount) + "\t" + std::to_string(info.maxPlayers) + "\n";
        return true;
    });
    return text;
}

// The full round: renews every key of this node that expires, then reads the other nodes. In the
// node value the WebSocket address comes last because readNode also accepts a value with only the
// first three fields.
void RedisCluster::refresh() {
    const std::string ttl = Ms(config_.nodeTtl);
    commands_.command({"SET", keys::Node(config_.nodeId),
                       config_.publicAddress + "\t" + std::to_string(core_.playersOnline()) + "\t" +
                           std::to_string(core_.roomCount()) + "\t" + config_.publicWsAddress,
                       "PX", ttl});
    commands_.command({"SADD", keys::kNodes, config_.nodeId});
    // The set of ids is shared, and every node's refresh pushes its expiry a day ahead, so it goes
    // only after a day in which no node refreshed.
    commands_.command({"PEXPIRE", keys::kNodes, Ms(24 * 3600)});
    publishRooms(true);
    publishPlayers();
    readNodes();
}

// Writes this node's online users as a set, then has Redis count the distinct users over all known
// nodes. With 3 players here and 4 elsewhere, one of them on both, the union is 6 and
// elsewhereOnly_ becomes 3.
void RedisCluster::publishPlayers() {
    const std::string key = keys::Players(config_.nodeId);
    std::set<std::string> current;
    core_.identities().forEachOnline([&](const std::string& userId) { current.insert(userId); });
    std::vector<std::string> gone{"SREM", key}, here{"SADD", key};
    for (const std::string& userId : publishedPlayers_)
        if (!current.count(userId)) gone.push_back(userId);
    // All of them each time: the set may have expired or Redis restarted since.
    here.insert(here.end(), current.begin(), current.end());
    // The first two entries are the command and its key; Redis refuses SREM and SADD without a
    // member, so a bare pair is not sent.
    if (gone.size() > 2) commands_.command(gone);
    if (here.size() > 2) commands_.command(here);
    // Comes after the SADD, since a set which that command has just created has no expiry yet.
    commands_.command({"PEXPIRE", key, Ms(config_.nodeTtl)});
    publishedPlayers_ = std::move(current);

    // The key count is the remote nodes plus two: the temporary key that takes the union, and this
    // node's own set.
    std::vector<std::string> everyone{"EVAL", kCountPlayersScript, std::to_string(remote_.size() + 2),
                                      keys::PlayersUnion(config_.nodeId), key};
    for (const auto& [id, node] : remote_) everyone.push_back(keys::Players(id));
    // Captured now, to match the set just sent; the number online may have changed by the time the
    // answer comes.
    const std::size_t local = publishedPlayers_.size();
    commands_.command(everyone, [this, local](const redisReply* r) {
        if (IsError(r) || r->type != REDIS_REPLY_INTEGER) return;
        const auto all = static_cast<std::size_t>(std::max<long long>(r->integer, 0));
        // The subtraction is unsigned, so a union smaller than the local count must give 0 rather
        // than wrap round.
        elsewhereOnly_ = static_cast<std::uint32_t>(all > local ? all - local : 0);
    });
}

// With all set, every room key is written again to renew its ttl; otherwise only rooms not
// published before are. Keys of rooms that are gone are deleted, and the list is written in both
// cases.
void RedisCluster::publishRooms(bool all) {
    lastPublish_ = now_;
    const bool listChanged = core_.rooms().version() != publishedVersion_;
    publishedVersion_ = core_.rooms().version();
    const std::string ttl = Ms(config_.nodeTtl);
    const std::string owner = config_.nodeId + "\t" + config_.publicAddress;
    std::set<std::string> current;
    core_.rooms().forEach([&](const Room& room) {
        current.insert(room.name());
        if (all || !publishedRooms_.count(room.name()))
            commands_.command({"SET", keys::Room(room.name()), owner, "PX", ttl});
    });
    for (const std::string& gone : publishedRooms_)
        if (!current.count(gone)) commands_.command({"DEL", keys::Room(gone)});
    publishedRooms_ = std::move(current);
    commands_.command({"SET", keys::Listed(config_.nodeId), listText(), "PX", ttl});
    // Sent after the list is written, so that whoever reads on hearing it gets the new text. A
    // mere renewal is not announced and costs the other nodes no read.
    if (listChanged) commands_.command({"PUBLISH", keys::kListsFeed, config_.nodeId});
}

// Drops the nodes whose ids have left the shared set, then reads each of the others. A failed
// reply changes nothing, so one bad answer does not empty the lists.
void RedisCluster::readNodes() {
    commands_.command({"SMEMBERS", keys::kNodes}, [this](const redisReply* r) {
        if (IsError(r) || r->type != REDIS_REPLY_ARRAY) return;
        std::set<std::string> ids;
        for (std::size_t i = 0; i < r->elements; ++i) ids.insert(Str(r->element[i]));
        bool changed = false;
        for (auto it = remote_.begin(); it != remote_.end();) {
            if (!ids.count(it->first)) {
                it = remote_.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
        if (changed) core_.remoteListChanged();
        for (const std::string& id : ids)
            if (id != config_.nodeId) readNode(id);
    });
}

// Reads a node's value and, when it is whole, its room list after it. A failed reply or a value
// with too few fields leaves what is known of the node as it was.
void RedisCluster::readNode(const std::string& id) {
    commands_.command({"GET", keys::Node(id)}, [this, id](const redisReply* node) {
        if (IsError(node)) return;
        if (IsNil(node)) {
            // Stopped refreshing: its rooms leave every list, and the id leaves the set.
            if (remote_.erase(id)) core_.remoteListChanged();
            commands_.command({"SREM", keys::kNodes, id});
            return;
        }
        const auto parts = Split(Str(node), '\t', 4);
        if (parts.size() < 3) return;
        // Makes the entry for a node seen for the first time. This must come before readList,
        // whose answer is dropped when there is no entry to put it in.
        RemoteNode& n = remote_[id];
        n.address = parts[0];
        // Left empty when the node gives no WebSocket address; findRoom then answers its WebSocket
        // players with Unavailable.
        n.wsAddress = parts.size() > 3 ? parts[3] : "";
        n.players = Number(parts[1]);
        n.rooms = Number(parts[2]);
        readList(id);
    });
}

void RedisCluster::readList(const std::string& id) {
    commands_.command({"GET", keys::Listed(id)}, [this, id](const redisReply* r) {
        if (IsError(r)) return;
        // Looked up only now, because the node may have been dropped from remote_ while the answer
        // was on its way.
        auto it = remote_.find(id);
        if (it == remote_.end()) return;
        std::vector<proto::RoomInfo> listed;
        // The text ends in a newline, so a full list splits into its lines and one empty part. The
        // extra part allowed here holds that remainder, and the field check below skips it.
        for (const std::string& line : Split(Str(r), '\n', proto::kMaxRoomListEntries + 1)) {
            const auto f = Split(line, '\t', 3);
            if (f.size() != 3 || f[0].empty() || listed.size() >= proto::kMaxRoomListEntries) continue;
            // Held to 255 before the cast, as 300 would otherwise wrap to 44.
            listed.push_back({f[0], static_cast<std::uint8_t>(std::min<std::uint32_t>(Number(f[1]), 255)),
                              static_cast<std::uint8_t>(std::min<std::uint32_t>(Number(f[2]), 255))});
        }
        // Lists are read again on every refresh, so the core is told only when something differs.
        if (listed != it->second.listed) {
            it->second.listed = std::move(listed);
            core_.remoteListChanged();
        }
    });
}

// Visits nothing while Redis is away. When f returns false the whole walk ends, not just the
// current node's rooms.
void RedisCluster::forEachRemoteListed(const std::function<bool(const proto::RoomInfo&)>& f) const {
    if (!reachable()) return;
    for (const auto& [id, node] : remote_)
        for (const proto::RoomInfo& room : node.listed)
            if (!f(room)) return;
}

// Room counts are simply added up. For players the distinct count from publishPlayers is used once
// it is known; until then the nodes' own figures are summed, and a player online on two nodes
// counts twice. Empty while Redis is away.
std::optional<proto::Counts> RedisCluster::counts() const {
    if (!reachable()) return std::nullopt;
    proto::Counts c{static_cast<std::uint32_t>(core_.playersOnline()), static_cast<std::uint32_t>(core_.roomCount())};
    std::uint32_t elsewhere = 0;
    for (const auto& [id, node] : remote_) {
        elsewhere += node.players;
        c.roomCount += node.rooms;
    }
    c.playersOnline += elsewhereOnly_ ? *elsewhereOnly_ : elsewhere;
    return c;
}

// SET with NX succeeds only for a name that has no key yet, so when two nodes ask at once just one
// of them gets it. The answer comes later, hence the connection id and the copied request in the
// callback.
void RedisCluster::claimRoomName(ConnId conn, const proto::CreateRoom& request) {
    const std::string owner = config_.nodeId + "\t" + config_.publicAddress;
    commands_.command({"SET", keys::Room(request.name), owner, "NX", "PX", Ms(config_.nodeTtl)},
                      [this, conn, request, owner](const redisReply* r) {
                          // Redis went away meanwhile: the room stays on this node like any other.
                          if (IsError(r)) return core_.createClaimed(conn, request, false);
                          if (!IsNil(r)) {
                              // The key is ours now: the next publish removes it if the room is gone by then.
                              publishedRooms_.insert(request.name);
                              return core_.createClaimed(conn, request, false);
                          }
                          // A nil answer to the SET means the name already has a key, and this
                          // finds whose. If that key has expired in between, the name counts as
                          // not held elsewhere.
                          commands_.command({"GET", keys::Room(request.name)},
                                            [this, conn, request, owner](const redisReply* held) {
                                                // Ours (a room of this node): the core decides.
                                                const bool elsewhere = !IsError(held) && !IsNil(held) && Str(held) != owner;
                                                core_.createClaimed(conn, request, elsewhere);
                                            });
                      });
}

// Looks up which node holds the room and sends the player there with a ticket. A failing Redis
// gives Unavailable; a name without a usable owner gives NotFound.
void RedisCluster::findRoom(ConnId conn, const std::string& userId, const std::string& name) {
    commands_.command({"GET", keys::Room(name)}, [this, conn, userId, name](const redisReply* r) {
        if (IsError(r)) return core_.joinFailed(conn, Cause::Unavailable, false);
        const auto owner = Split(Str(r), '\t', 2);
        // A key naming this node is no use either: a redirect would bring the player straight back
        // here.
        if (IsNil(r) || owner.size() != 2 || owner[0] == config_.nodeId || owner[1].empty())
            return core_.joinFailed(conn, Cause::NotFound, true);
        // A WebSocket player goes to the other node's WebSocket listener.
        std::string address = owner[1];
        if (IsWebSocketConn(conn)) {
            auto node = remote_.find(owner[0]);
            address = node == remote_.end() ? "" : node->second.wsAddress;
            if (address.empty()) return core_.joinFailed(conn, Cause::Unavailable, false);
        }
        const std::string ticket = RandomHex(16);
        // The value ties the ticket to one room and one user, and checkTicket compares the very
        // same text. The redirect waits for Redis to confirm the write, so the ticket is there
        // before the player can present it.
        commands_.command({"SET", keys::Ticket(ticket), name + "\t" + userId, "PX", Ms(config_.ticketTtl)},
                          [this, conn, address, name, ticket](const redisReply* ok) {
                              if (IsError(ok)) return core_.joinFailed(conn, Cause::Unavailable, false);
                              core_.redirect(conn, proto::JoinRedirect{address, name, ticket});
                          });
    });
}

// Compare and delete run as one script, so of two joins with the same ticket the first gets 1 and
// the second 0. An expired ticket, another user's and one for another room all end alike in
// NotFound.
void RedisCluster::checkTicket(ConnId conn, const std::string& userId, const std::string& name,
                               const std::string& ticket) {
    // A ticket takes its holder into the room once.
    commands_.command({"EVAL", kTakeTicketScript, "1", keys::Ticket(ticket), name + "\t" + userId},
                      [this, conn, name](const redisReply* r) {
                          if (IsError(r) || r->type != REDIS_REPLY_INTEGER)
                              return core_.joinFailed(conn, Cause::Unavailable, false);
                          if (r->integer != 1) return core_.joinFailed(conn, Cause::NotFound, true);
                          core_.joinWithTicket(conn, name);
                      });
}

void RedisCluster::checkIdentity(ConnId conn, const std::string& userId, const std::string& token) {
    // With Redis away the node's own bindings decide, as they do for a node alone.
    commands_.command({"EVAL", kBindScript, "1", keys::Identity(userId), DigestHex(token)},
                      [this, conn](const redisReply* r) {
                          // Only an integer 0 means that another digest holds the id; a null or
                          // error reply counts as not taken.
                          const bool taken = r && r->type == REDIS_REPLY_INTEGER && r->integer == 0;
                          core_.identityChecked(conn, !taken);
                      });
}

// False means nothing was sent. After true the line comes back over the feed and chatArrived
// delivers it to this node's subscribers too, so it is not delivered here as well, which would
// show it twice.
bool RedisCluster::publishChat(const std::string& channel, const proto::ChatLine& line) {
    if (!reachable()) return false;
    commands_.command({"EVAL", kPublishScript, "2", keys::ChatLog(channel), keys::ChatSeq(channel), line.senderUserId,
                       line.text, keys::ChatFeed(channel), std::to_string(proto::kMaxChatHistory),
                       std::to_string(kChatTtlMs)},
                      [this, channel, line](const redisReply* r) {
                          // Not carried: this node's subscribers still get it.
                          if (IsError(r)) core_.chat().deliver(channel, line);
                      });
    return true;
}

// Takes the confirmations and messages of both subscriptions. A pmessage carries its pattern
// before the channel and so has four elements, while a message has three; hence the different
// positions below.
void RedisCluster::onFeed(const redisReply* r) {
    if (!r || r->type != REDIS_REPLY_ARRAY || r->elements < 3) return;
    const std::string type = Str(r->element[0]);
    // The chat pattern's confirmation is what completes reachable(); the next service() pass then
    // publishes this node and reads the chat history.
    if (type == "psubscribe") {
        subscribed_ = true;
        return;
    }
    std::string channel, payload;
    if (type == "pmessage" && r->elements >= 4) channel = Str(r->element[2]), payload = Str(r->element[3]);
    else if (type == "message") channel = Str(r->element[1]), payload = Str(r->element[2]);
    else return;
    if (channel == keys::kListsFeed) {
        // This node subscribes to the feed it announces on, so its own announcements come back and
        // are skipped.
        if (payload == config_.nodeId) return;
        if (remote_.count(payload)) readList(payload);
        else readNode(payload);  // new here: its address and counts first
        return;
    }
    // The channel name stands between the braces: "rl:chat:{lobby}" has 15 characters, less 9 for
    // the prefix and 1 for the brace, which leaves "lobby". A channel that passes the prefix test
    // is not empty, so back() is defined.
    const std::string prefix = "rl:chat:{";
    if (channel.rfind(prefix, 0) != 0 || channel.back() != '}') return;
    chatArrived(channel.substr(prefix.size(), channel.size() - prefix.size() - 1), payload);
}

// An entry is the number, sender and text that kPublishScript joined with tabs; one that does not
// parse is dropped.
void RedisCluster::chatArrived(const std::string& channel, const std::string& entry) {
    auto it = chat_.find(channel);
    if (it == chat_.end()) return;
    const auto f = Split(entry, '\t', 3);
    if (f.size() != 3) return;
    std::uint64_t seq = 0;
    try {
        seq = std::stoull(f[0]);
    } catch (...) {
        return;
    }
    ChatMirror& mirror = it->second;
    if (seq <= mirror.lastSeq) return;  // already read with the history
    mirror.lastSeq = seq;
    proto::ChatLine line{f[1], f[2]};
    // Stored with its number so that reseedChat can tell which lines are newer than the history it
    // has read.
    mirror.lines.emplace_back(seq, line);
    while (mirror.lines.size() > proto::kMaxChatHistory) mirror.lines.pop_front();
    core_.chat().deliver(channel, std::move(line));
}

// Reads each channel's stored lines and merges in those the feed brought meanwhile. If the history
// ends at 41 and the feed has already brought 41 and 42, only 42 is added behind it.
void RedisCluster::reseedChat() {
    for (auto& [name, mirror] : chat_) {
        // A copy for the callback, which may run after this loop has ended.
        const std::string channel = name;
        // Negative positions count from the end of the list, so this asks for the last
        // kMaxChatHistory entries.
        commands_.command({"LRANGE", keys::ChatLog(channel), "-" + std::to_string(proto::kMaxChatHistory), "-1"},
                          [this, channel](const redisReply* r) {
                              if (IsError(r) || r->type != REDIS_REPLY_ARRAY) return;
                              ChatMirror& mirror = chat_[channel];
                              std::deque<std::pair<std::uint64_t, proto::ChatLine>> merged;
                              std::uint64_t newest = 0;
                              for (std::size_t i = 0; i < r->elements; ++i) {
                                  const auto f = Split(Str(r->element[i]), '\t', 3);
                                  if (f.size() != 3) continue;
                                  std::uint64_t seq = 0;
                                  try {
                                      seq = std::stoull(f[0]);
                                  } catch (...) {
                                      continue;
                                  }
                                  newest = std::max(newest, seq);
                                  merged.emplace_back(seq, proto::ChatLine{f[1], f[2]});
                              }
                              // Lines that came on the feed after the history was read stay.
                              for (const auto& kept : mirror.lines)
                                  if (kept.first > newest) merged.push_back(kept);
                              while (merged.size() > proto::kMaxChatHistory) merged.pop_front();
                              mirror.lines = std::move(merged);
                              // Never lowered, since the feed may be ahead of the history.
                              // chatArrived drops numbers up to this one, so a line already in the
                              // history is not delivered again when the feed brings it.
                              mirror.lastSeq = std::max(mirror.lastSeq, newest);
                              std::deque<proto::ChatLine> history;
                              for (const auto& l : mirror.lines) history.push_back(l.second);
                              core_.chat().setHistory(channel, std::move(history));
                          });
    }
}

}  // namespace rl::server

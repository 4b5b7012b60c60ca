/*
 * Keeps race ratings, best times, weekly league tables and reward grants in Redis, over one
 * blocking connection opened at first use and reopened after an error. record() books a race in a
 * single Lua script, and the board and league readers query the sorted sets that script fills, so
 * the key names built in C++ and in Lua must stay the same. closeWeeks() later turns the tables of
 * ended weeks into new tiers and grants, which unpaidGrants() lists and markPaid() settles. A
 * failed command shows as a Reply with ok false, not as an exception. Nothing here locks the
 * shared connection, so calls on one object must not overlap.
 */
#include "server/RedisLadder.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "server/Crypto.h"
#include "server/League.h"

namespace rl::server {

// A copy of a hiredis answer that outlives the freed original. The defaults describe a failure, so
// a Reply that was never filled reads as not ok, nil and without items.
struct RedisLadder::Reply {
    bool ok = false;  // no error and an answer came
    bool nil = true;
    std::string str;
    long long integer = 0;
    std::vector<Reply> items;

    // Copies an answer and, for an array, its elements recursively. A null pointer or an error
    // answer gives the defaults; a nil answer is ok with nil set, so callers can tell "no such
    // key" from "no answer".
    static Reply Of(const redisReply* r) {
        Reply out;
        if (!r || r->type == REDIS_REPLY_ERROR) return out;
        out.ok = true;
        out.nil = r->type == REDIS_REPLY_NIL;
        if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) out.str.assign(r->str, r->len);
        // The text is filled for integers too, so number() works on either kind of answer.
        if (r->type == REDIS_REPLY_INTEGER) out.integer = r->integer, out.str = std::to_string(r->integer);
        if (r->type == REDIS_REPLY_ARRAY)
            for (std::size_t i = 0; i < r->elements; ++i) out.items.push_back(Of(r->element[i]));
        return out;
    }
    // Redis sends hash fields and scores as text. Text that does not parse, such as the empty
    // string of a nil field, counts as 0.
    double number() const {
        try {
            return std::stod(str);
        } catch (...) {
            return 0;
        }
    }
};

namespace {

// Every ladder key carries the one tag: a race touches many of them in one script.
const std::string kPrefix = "rl:ladder:{ladder}:";
std::string Key(const std::string& name) { return kPrefix + name; }
std::string Num(long long v) { return std::to_string(v); }

// Names the sorted set of ratings; a negative nation means players of all nations. Nation 7 in
// week 2900 gives "wk:2900:ratings:n7" after the prefix. The record script builds the same names
// by itself, so a change here must be made there as well.
std::string RatingsKey(std::int32_t nation, bool week, std::int64_t weekNumber) {
    std::string key = week ? "wk:" + Num(weekNumber) + ":ratings" : "ratings";
    if (nation >= 0) key += ":n" + Num(nation);
    return Key(key);
}

// Names the sorted set of best times for one distance and bike. Distance 1, bike 2, no nation and
// not weekly gives "times:1:2:all"; week 2900 with nation 7 gives "times:1:2:w2900:n7". The record
// script spells the same pattern in Lua.
std::string TimesKey(std::int32_t distance, std::int32_t bike, std::int32_t nation, bool week, std::int64_t weekNumber) {
    std::string key = "times:" + Num(distance) + ":" + Num(bike) + (week ? ":w" + Num(weekNumber) : ":all");
    if (nation >= 0) key += ":n" + Num(nation);
    return Key(key);
}

// One race, whole: counted once by its id, both ratings (the same Elo as Rating.cpp), the
// boards, both league rows (placing a newcomer in a division of its tier) and the best times.
constexpr const char* kRecordScript = R"(
local P = ARGV[1]
if not redis.call('SET', P .. 'race:' .. ARGV[2], '1', 'NX', 'EX', 2592000) then return false end
local week = ARGV[3]
local result = tonumber(ARGV[4])
local distance = ARGV[5]
local function K(n) return 16 + 32 / (1 + n / 10) end
local function round(x) if x >= 0 then return math.floor(x + 0.5) else return -math.floor(-x + 0.5) end end
local function rate(r, n, o, res)
  if res == 2 then return r end
  local s = 0
  if res == 1 then s = 1 end
  local e = 1 / (1 + 10 ^ ((o - r) / 400))
  return math.max(100, r + round(K(n) * (s - e)))
end
local function load(i)
  local id, name, nation = ARGV[6 + i * 5], ARGV[7 + i * 5], ARGV[8 + i * 5]
  local key = P .. 'p:' .. id
  local f = redis.call('HMGET', key, 'rating', 'races', 'tier', 'nation')
  local p = {id = id, key = key, name = name, nation = nation, bike = ARGV[9 + i * 5], time = ARGV[10 + i * 5],
             rating = tonumber(f[1]) or 1500, races = tonumber(f[2]) or 0, tier = tonumber(f[3]) or 0, oldNation = f[4]}
  return p
end
local a, b = load(0), load(1)
local results = {result, 2}
if result == 1 then results[2] = 0 elseif result == 0 then results[2] = 1 end
local players = {a, b}
local afters = {rate(a.rating, a.races, b.rating, results[1]), rate(b.rating, b.races, a.rating, results[2])}
local points = {}
for i = 1, 2 do
  local p, res, after = players[i], results[i], afters[i]
  if res == 1 then points[i] = 10 elseif res == 2 then points[i] = 5 else points[i] = 2 end
  local races, wins = p.races, 0
  if res ~= 2 then races = races + 1 end
  if res == 1 then wins = 1 end
  redis.call('HSET', p.key, 'rating', after, 'races', races, 'tier', p.tier, 'name', p.name, 'nation', p.nation)
  if wins == 1 then redis.call('HINCRBY', p.key, 'wins', 1) end
  if p.oldNation and p.oldNation ~= p.nation then
    redis.call('ZREM', P .. 'ratings:n' .. p.oldNation, p.id)
  end
  redis.call('ZADD', P .. 'ratings', after, p.id)
  redis.call('ZADD', P .. 'ratings:n' .. p.nation, after, p.id)
  redis.call('ZADD', P .. 'wk:' .. week .. ':ratings', after, p.id)
  redis.call('ZADD', P .. 'wk:' .. week .. ':ratings:n' .. p.nation, after, p.id)
  -- the week's league
  local lkey = P .. 'wk:' .. week .. ':l:' .. p.id
  local placed = redis.call('HMGET', lkey, 'tier', 'division')
  local tier, division = placed[1], placed[2]
  if not tier then
    tier = tostring(p.tier)
    local lastKey = P .. 'wk:' .. week .. ':divlast:' .. tier
    local last = redis.call('HMGET', lastKey, 'division', 'size')
    division = tonumber(last[1]) or 1
    local size = tonumber(last[2]) or 0
    if size >= tonumber(ARGV[16]) then division = division + 1; size = 0 end
    redis.call('HSET', lastKey, 'division', division, 'size', size + 1)
    division = tostring(division)
    redis.call('HSET', lkey, 'tier', tier, 'division', division, 'points', 0, 'races', 0)
    redis.call('SADD', P .. 'wk:' .. week .. ':divs', tier .. ':' .. division)
    redis.call('SADD', P .. 'weeks', week)
  end
  local total = redis.call('HINCRBY', lkey, 'points', points[i])
  local run = redis.call('HINCRBY', lkey, 'races', 1)
  redis.call('ZADD', P .. 'wk:' .. week .. ':div:' .. tier .. ':' .. division, total * 10000 + run, p.id)
  if p.time ~= '' then
    for _, suffix in ipairs({':all', ':w' .. week}) do
      local tkey = P .. 'times:' .. distance .. ':' .. p.bike .. suffix
      redis.call('ZADD', tkey, 'LT', p.time, p.id)
      redis.call('ZADD', tkey .. ':n' .. p.nation, 'LT', p.time, p.id)
    end
  end
end
return {a.rating, afters[1], b.rating, afters[2], points[1], points[2]})";

// A grant is paid once, and only by its owner.
constexpr const char* kPayScript = R"(
if redis.call('HGET', KEYS[1], 'user') ~= ARGV[1] then return 0 end
if redis.call('HGET', KEYS[1], 'paid') == '1' then return 0 end
redis.call('HSET', KEYS[1], 'paid', '1')
redis.call('SREM', KEYS[2], ARGV[2])
return 1)";

// Releases the reset's lock only if this node still holds it.
constexpr const char* kUnlockScript = R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0)";

}  // namespace

// Only stores the settings; the first command opens the connection. With Sentinels given,
// askSentinels() overwrites the host and port before they are used.
RedisLadder::RedisLadder(std::string host, int port, int db, std::string nodeId,
                         std::vector<std::pair<std::string, int>> sentinels, std::string masterName)
    : host_(std::move(host)),
      port_(port),
      db_(db),
      nodeId_(std::move(nodeId)),
      sentinels_(std::move(sentinels)),
      masterName_(std::move(masterName)) {}

// Asks the Sentinels in turn for the primary's address and keeps the first usable answer in host_
// and port_. False means that none gave one, and the old address is left as it was.
bool RedisLadder::askSentinels() {
    const timeval timeout{1, 0};
    for (const auto& [host, port] : sentinels_) {
        redisContext* sentinel = redisConnectWithTimeout(host.c_str(), port, timeout);
        if (!sentinel || sentinel->err) {
            if (sentinel) redisFree(sentinel);
            continue;
        }
        // The timeout given to the connect call covers connecting only; this one bounds the wait
        // for the answer, so a Sentinel that accepts but stays silent cannot block the loop for
        // good.
        redisSetTimeout(sentinel, timeout);
        auto* r = static_cast<redisReply*>(redisCommand(sentinel, "SENTINEL get-master-addr-by-name %s", masterName_.c_str()));
        const Reply primary = Reply::Of(r);
        if (r) freeReplyObject(r);
        redisFree(sentinel);
        // An answer with the address is an array of host and port. An error, or a nil for a name
        // this Sentinel does not know, has no items, so the next one is tried.
        if (primary.items.size() == 2) {
            host_ = primary.items[0].str;
            port_ = static_cast<int>(primary.items[1].number());
            return true;
        }
    }
    return false;
}

RedisLadder::~RedisLadder() {
    if (context_) redisFree(context_);
}

// Returns at once while the link is healthy, otherwise frees the broken context and connects anew.
// The Sentinels are asked again on each new connection, which is how a change of primary is
// followed. A context whose connect failed is kept with its error set and is freed by the next
// call.
bool RedisLadder::connected() {
    if (context_ && !context_->err) return true;
    if (context_) redisFree(context_);
    context_ = nullptr;
    if (!sentinels_.empty() && !askSentinels()) return false;
    const timeval timeout{2, 0};
    context_ = redisConnectWithTimeout(host_.c_str(), port_, timeout);
    if (!context_ || context_->err) return false;
    redisSetTimeout(context_, timeout);
    // This goes through command() and pipeline() while connected() is still running. It does not
    // recurse, because pipeline() calls connected() only when the context is missing or has an
    // error.
    if (db_ != 0 && !command({"SELECT", Num(db_)}).ok) return false;
    return true;
}

// The front() is there even on failure, because pipeline() returns one Reply per command.
RedisLadder::Reply RedisLadder::command(const std::vector<std::string>& args) {
    return pipeline({args}).front();
}

// Queues all the commands, then reads the answers in the same order, so answer i belongs to
// command i and the batch costs about one round trip. It is not a transaction: one command may
// fail while its neighbours succeed, so callers check each Reply. The result has the size of the
// input even when there is no connection.
std::vector<RedisLadder::Reply> RedisLadder::pipeline(const std::vector<std::vector<std::string>>& commands) {
    std::vector<Reply> out(commands.size());
    if (commands.empty() || ((!context_ || context_->err) && !connected())) return out;
    for (const auto& args : commands) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lengths;
        for (const auto& a : args) argv.push_back(a.data()), lengths.push_back(a.size());
        // Passing lengths keeps spaces, quotes and zero bytes in a name from being read as command
        // syntax. hiredis copies the arguments into its output buffer, so the local vectors may
        // go; the sending happens in the first redisGetReply.
        redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data());
    }
    for (auto& reply : out) {
        void* raw = nullptr;
        if (redisGetReply(context_, &raw) != REDIS_OK) break;  // the link is gone: the rest stay errors
        reply = Reply::Of(static_cast<redisReply*>(raw));
        freeReplyObject(raw);
    }
    return out;
}

// A player without a stored rating, or a failed read, gives the default LadderPlayer.
LadderPlayer RedisLadder::player(const std::string& userId) {
    const Reply r = command({"HMGET", Key("p:" + userId), "rating", "races", "tier"});
    LadderPlayer p;
    if (!r.ok || r.items.size() != 3 || r.items[0].nil) return p;
    p.rating = static_cast<std::int32_t>(r.items[0].number());
    p.races = static_cast<std::int64_t>(r.items[1].number());
    p.tier = static_cast<std::int32_t>(r.items[2].number());
    return p;
}

// Runs the whole race as one script, so no reader sees it half booked. Two newcomers at 1500 have
// K = 16 + 32 = 48 and an expected score of 0.5, so a win for A gives 1524 and 1476, with 10 and 2
// league points. Result 2 leaves the ratings alone and gives 5 points each. Returns nullopt for a
// player against himself, a race id already booked, or a failed command.
std::optional<RaceRatings> RedisLadder::record(const RefereedRace& race) {
    if (race.a.userId == race.b.userId) return std::nullopt;
    // An empty string tells the script to leave the time boards alone for this racer. A real time
    // replaces a stored one only if it is lower, through ZADD's LT.
    auto time = [](const Racer& r) {
        return r.time && *r.time > 0 ? std::to_string(*r.time) : std::string();
    };
    // The order is the script's contract: ARGV 1 to 5 are prefix, race id, week, result and
    // distance, 6 to 10 are racer A, 11 to 15 racer B, and 16 is the division size. A new field
    // shifts the indexes in the Lua text.
    std::vector<std::string> args{"EVAL", kRecordScript, "1", Key("p:" + race.a.userId), kPrefix, race.raceId,
                                  Num(league::WeekOf(race.at)), Num(static_cast<int>(race.resultOfA)), Num(race.distanceIndex)};
    for (const Racer* r : {&race.a, &race.b})
        for (const std::string& field : {r->userId, r->name, Num(r->nation), Num(r->bike), time(*r)}) args.push_back(field);
    // Once the last division opened in a tier has taken this many players, the script starts the
    // next one for the newcomer.
    args.push_back(Num(league::kDivisionSize));
    const Reply r = command(args);
    // The script's false for a repeated race id arrives as nil.
    if (!r.ok || r.nil || r.items.size() != 6) return std::nullopt;
    auto at = [&](int i) { return static_cast<std::int32_t>(r.items[static_cast<std::size_t>(i)].integer); };
    // The script answers A's rating before and after, B's before and after, then the points of
    // each.
    return RaceRatings{{at(0), at(1)}, {at(2), at(3)}, at(4), at(5)};
}

// Fills names and nations in one batch, with one request per row so that the indexes match. A row
// whose read failed has no items and keeps what it had.
void RedisLadder::fillNames(std::vector<BoardRow>& rows) {
    std::vector<std::vector<std::string>> asks;
    for (const BoardRow& row : rows) asks.push_back({"HMGET", Key("p:" + row.userId), "name", "nation"});
    const auto answers = pipeline(asks);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (answers[i].items.size() != 2) continue;
        rows[i].name = answers[i].items[0].str;
        rows[i].nation = static_cast<std::int32_t>(answers[i].items[1].number());
    }
}

// Finds the player's own place even when it lies outside the page. With times 61, 61 and 63, two
// are below 63, so that player is third and both others are first. Returns nullopt when the player
// is not on the board.
std::optional<BoardRow> RedisLadder::ownRow(const std::string& key, const std::string& userId, bool highFirst) {
    const Reply score = command({"ZSCORE", key, userId});
    if (!score.ok || score.nil) return std::nullopt;
    // Equal values share a rank: one more than those strictly better.
    const Reply better = highFirst ? command({"ZCOUNT", key, "(" + score.str, "+inf"})
                                   : command({"ZCOUNT", key, "-inf", "(" + score.str});
    // The "(" in the counts above excludes the player's own value, hence the one added here.
    std::vector<BoardRow> row{BoardRow{static_cast<std::uint32_t>(better.integer + 1), userId, "", 0, score.number()}};
    fillNames(row);
    return row.front();
}

// Ratings are read from the highest down and times from the lowest up; the same flag tells
// ownRow() which side is better.
BoardPage RedisLadder::board(const BoardQuery& q) {
    const std::int64_t week = league::WeekOf(q.now);
    const bool ratings = q.kind == BoardKind::Rating;
    const std::string key = ratings ? RatingsKey(q.nation, q.thisWeek, week)
                                    : TimesKey(q.distanceIndex, q.bikeClass, q.nation, q.thisWeek, week);
    // ZRANGE bounds include both ends, so a limit of 20 asks for 0 to 19.
    const Reply top = command({ratings ? "ZREVRANGE" : "ZRANGE", key, "0", Num(q.limit - 1), "WITHSCORES"});
    BoardPage page;
    // WITHSCORES alternates member and score in a flat array, so the loop steps by two. A failed
    // read has no items and gives an empty page.
    for (std::size_t i = 0; i + 1 < top.items.size(); i += 2)
        page.rows.push_back(BoardRow{static_cast<std::uint32_t>(page.rows.size() + 1), top.items[i].str, "", 0,
                                     top.items[i + 1].number()});
    fillNames(page.rows);
    page.own = ownRow(key, q.userId, ratings);
    return page;
}

// Shows the profile's tier until the player has raced this week, then the tier and division stored
// at that first race. The stored tier wins because closing an earlier week may change the
// profile's tier after the player was placed.
LeagueTable RedisLadder::league(const std::string& userId, std::int64_t now) {
    LeagueTable t;
    t.week = league::WeekOf(now);
    t.resetAt = league::WeekStart(t.week + 1);
    t.tier = player(userId).tier;
    const std::string week = Num(t.week);
    const Reply placed = command({"HMGET", Key("wk:" + week + ":l:" + userId), "tier", "division"});
    if (!placed.ok || placed.items.size() != 2 || placed.items[0].nil) return t;
    t.tier = static_cast<std::int32_t>(placed.items[0].number());
    t.division = static_cast<std::int32_t>(placed.items[1].number());
    const Reply rows = command({"ZREVRANGE", Key("wk:" + week + ":div:" + placed.items[0].str + ":" + placed.items[1].str),
                                "0", "-1", "WITHSCORES"});
    // The script stores points * 10000 + races, so equal points are ordered by more races run. 27
    // points from 4 races is 270004, and the floor of the division gives back 27.
    for (std::size_t i = 0; i + 1 < rows.items.size(); i += 2)
        t.rows.push_back(BoardRow{static_cast<std::uint32_t>(t.rows.size() + 1), rows.items[i].str, "", 0,
                                  std::floor(rows.items[i + 1].number() / 10000)});
    fillNames(t.rows);
    for (const BoardRow& r : t.rows)
        if (r.userId == userId) t.own = r;
    return t;
}

// Closes one week in three batches: read the division tables, claim the grants, then write tiers
// and grants. False means that some step failed and the week must be run again.
bool RedisLadder::closeWeek(std::int64_t week) {
    const std::string w = Num(week);
    const Reply divisions = command({"SMEMBERS", Key("wk:" + w + ":divs")});
    if (!divisions.ok) return false;
    struct Placed {
        std::string userId;
        int tier, place, size;
    };
    std::vector<Placed> placed;
    std::vector<std::vector<std::string>> reads;
    std::vector<int> tiers;
    for (const Reply& d : divisions.items) {
        reads.push_back({"ZREVRANGE", Key("wk:" + w + ":div:" + d.str), "0", "-1"});
        // The set's members read "tier:division", and atoi stops at the colon, so "3:12" gives
        // tier 3.
        tiers.push_back(std::atoi(d.str.c_str()));
    }
    const auto tables = pipeline(reads);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // Nothing has been written yet, so a failed read leaves the week untouched.
        if (!tables[i].ok) return false;
        const int size = static_cast<int>(tables[i].items.size());
        for (int place = 1; place <= size; ++place)
            placed.push_back({tables[i].items[static_cast<std::size_t>(place - 1)].str, tiers[i], place, size});
    }
    // Tiers come from the week's own rows, so running this again after a crash moves nobody twice;
    // a grant is claimed per player and week before it is written, so none is made twice.
    std::vector<std::vector<std::string>> claims;
    std::vector<std::string> ids;
    for (const Placed& p : placed) {
        ids.push_back(RandomHex(12));
        // HSETNX answers 1 only if the player had no entry for this week, so a repeated run gets 0
        // and skips the grant below.
        claims.push_back({"HSETNX", Key("wk:" + w + ":granted"), p.userId, ids.back()});
    }
    const auto claimed = pipeline(claims);
    std::vector<std::vector<std::string>> writes;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        // Written whether or not the claim was won, so that a repeated run also completes tier
        // changes an earlier one did not reach.
        writes.push_back({"HSET", Key("p:" + p.userId), "tier", Num(league::NextTier(p.tier, p.place, p.size))});
        if (!claimed[i].ok) return false;
        if (claimed[i].integer != 1) continue;
        const league::Reward reward = league::RewardFor(p.tier, p.place, p.size);
        writes.push_back({"HSET", Key("grant:" + ids[i]), "user", p.userId, "week", w, "tier", Num(p.tier), "place",
                          Num(p.place), "coins", Num(reward.coins), "medals", Num(reward.medals), "paid", "0"});
        writes.push_back({"SADD", Key("grants:" + p.userId), ids[i]});
    }
    for (const Reply& r : pipeline(writes))
        if (!r.ok) return false;
    return true;
}

// Closes the weeks that ended since the last close and returns how many. The open_week key holds
// the first week not yet closed. Returns 0 when there is nothing to do, when another node holds
// the lock, or on failure.
std::size_t RedisLadder::closeWeeks(std::int64_t now) {
    const std::int64_t current = league::WeekOf(now);
    const Reply open = command({"GET", Key("open_week")});
    if (!open.ok) return 0;
    if (!open.nil && static_cast<std::int64_t>(open.number()) >= current) return 0;  // the common case: nothing to do
    // One node of the cluster closes the week; the lock lapses if that node dies meanwhile.
    const std::string token = nodeId_ + ":" + RandomHex(8);
    // NX makes Redis answer nil when the lock is already held.
    const Reply locked = command({"SET", Key("lock:close"), token, "NX", "PX", "60000"});
    if (!locked.ok || locked.nil) return 0;
    const Reply weeks = command({"SMEMBERS", Key("weeks")});
    std::set<std::int64_t> ended;
    std::int64_t from = open.nil ? current : static_cast<std::int64_t>(open.number());
    for (const Reply& w : weeks.items) {
        const auto n = static_cast<std::int64_t>(w.number());
        if (open.nil) from = std::min(from, n);  // never closed: from the first week raced
        ended.insert(n);
    }
    std::size_t closed = 0;
    bool ok = weeks.ok;
    // The set runs from the oldest week to the newest, which matters because each close overwrites
    // the profile's tier and the latest week must be written last. After a failure the remaining
    // weeks are skipped for the same reason.
    for (const std::int64_t w : ended) {
        if (w < from || w >= current || !ok) continue;
        ok = closeWeek(w);
        closed += ok;
    }
    // Moves forward only if all went well; otherwise the next call starts from the same week
    // again.
    if (ok) command({"SET", Key("open_week"), Num(current)});
    command({"EVAL", kUnlockScript, "1", Key("lock:close"), token});
    return ok ? closed : 0;
}

// Lists the player's grants not yet marked paid, oldest week first. The per-player set only
// supplies ids; the owner and the paid flag are checked on the grant itself.
std::vector<Grant> RedisLadder::unpaidGrants(const std::string& userId) {
    const Reply ids = command({"SMEMBERS", Key("grants:" + userId)});
    std::vector<std::vector<std::string>> reads;
    for (const Reply& id : ids.items) reads.push_back({"HMGET", Key("grant:" + id.str), "user", "week", "tier", "place", "coins", "medals", "paid"});
    const auto grants = pipeline(reads);
    std::vector<Grant> out;
    for (std::size_t i = 0; i < grants.size(); ++i) {
        const auto& f = grants[i].items;
        if (f.size() != 7 || f[0].str != userId || f[6].str == "1") continue;
        // The index follows the field order of the HMGET above: 2 is the tier, 3 the place, 4 the
        // coins and 5 the medals.
        auto n = [&](std::size_t k) { return static_cast<std::int32_t>(f[k].number()); };
        out.push_back(Grant{ids.items[i].str, userId, static_cast<std::int64_t>(f[1].number()), n(2), n(3), n(4), n(5)});
    }
    std::sort(out.begin(), out.end(), [](const Grant& a, const Grant& b) { return a.week < b.week; });
    return out;
}

// The script tests and sets the paid flag in one step, so of several calls for one grant only the
// one that set it can get true. False covers a grant already paid, another owner, an unknown id,
// or no answer from Redis.
bool RedisLadder::markPaid(const std::string& userId, const std::string& grantId) {
    const Reply r = command({"EVAL", kPayScript, "2", Key("grant:" + grantId), Key("grants:" + userId), userId, grantId});
    return r.ok && r.integer == 1;
}

}  // namespace rl::server

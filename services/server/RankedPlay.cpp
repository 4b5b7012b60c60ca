#include "server/RankedPlay.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "server/Crypto.h"
#include "server/RaceReferee.h"

namespace rl::server {

using proto::Cause;
using proto::Kind;

namespace {

constexpr const char* kDistanceKey = "DistanceIndex";
constexpr const char* kBetsKey = "Bets";
// Once one rider is in, the game gives the other 10 seconds to finish (its NetworkRaceTimeRemaining);
// a few more for the network and a slow device.
constexpr double kSecondFinishSeconds = 10;
constexpr double kFinishSlackSeconds = 5;

proto::BoardEntry EntryOf(const BoardRow& r) {
    return proto::BoardEntry{r.rank, r.userId, r.name.substr(0, proto::kMaxUserIdBytes), r.nation, static_cast<float>(r.value)};
}

// Equal to the millisecond is a tie: the clocks of two clients agree no closer.
RaceResult Compare(double mine, double theirs) {
    const auto a = std::llround(mine * 1000), b = std::llround(theirs * 1000);
    return a == b ? RaceResult::Tie : a < b ? RaceResult::Win : RaceResult::Loss;
}

proto::RaceOutcome OutcomeOf(RaceResult r) { return static_cast<proto::RaceOutcome>(static_cast<std::uint8_t>(r)); }

RaceResult Opposite(RaceResult r) {
    return r == RaceResult::Win ? RaceResult::Loss : r == RaceResult::Loss ? RaceResult::Win : RaceResult::Tie;
}

}  // namespace

std::int64_t RankedPlay::wallNow() const {
    return wallClock_ ? wallClock_() : static_cast<std::int64_t>(std::time(nullptr));
}

bool RankedPlay::mayAsk(Connection& c, Kind kind) {
    if (c.protocolVersion < proto::kRankedVersion) {
        out_.deny(c.id, kind, Cause::UnexpectedKind);
        return false;
    }
    if (!ladder_) {
        out_.deny(c.id, kind, Cause::Unavailable);
        return false;
    }
    return true;
}

void RankedPlay::queue(Connection& c, const proto::QueueQuickMatch& request, double now) {
    if (!mayAsk(c, Kind::QueueQuickMatch)) return;
    if (c.room) return out_.send(c.id, proto::QuickMatchStatus{false, 0, Cause::AlreadyInRoom});
    if (request.balance < 0) return out_.send(c.id, proto::QuickMatchStatus{false, 0, Cause::OutOfRange});
    const ConnId id = c.id;
    const std::string userId = c.userId;
    const std::int32_t balance = request.balance;
    ladder_->player(userId, [this, id, userId, balance, now](LadderPlayer p) {
        // Gone, or in a room, by the time the rating came.
        Connection* still = connections_.find(id);
        if (!still || still->room || still->userId != userId) return;
        queue_.add(QueuedPlayer{id, userId, p.rating, balance, now});
        out_.send(id, proto::QuickMatchStatus{true, p.rating, Cause::None});
    });
}

void RankedPlay::leaveQueue(Connection& c, bool tell) {
    const bool was = queue_.remove(c.id);
    if (tell && c.protocolVersion >= proto::kRankedVersion)
        out_.send(c.id, proto::QuickMatchStatus{false, 0, was ? Cause::None : Cause::NotFound});
}

void RankedPlay::settleOverdue() {
    const double window = kSecondFinishSeconds + kFinishSlackSeconds;
    for (auto it = awaiting_.begin(); it != awaiting_.end();) {
        if (now_ - it->second.since < window) {
            ++it;
            continue;
        }
        Room* room = rooms_.find(it->first);
        const std::uint64_t order = it->second.order;
        it = awaiting_.erase(it);
        if (room && room->order() == order) raceEnding(*room);
    }
}

void RankedPlay::tick(double now) {
    now_ = now;
    if (ladder_) ladder_->pump();
    if (!awaiting_.empty()) settleOverdue();
    if (ladder_ && now - lastWeekCheck_ >= 60) {
        lastWeekCheck_ = now;
        // A week closed: whoever is on hears of its grants at once.
        ladder_->closeWeeks(wallNow(), [this](std::size_t closed) {
            if (closed > 0)
                connections_.forEach([&](Connection& c) {
                    if (c.greeted) welcomed(c);
                });
        });
    }
    if (now - lastMatch_ < 0.25 || queue_.size() < 2) return;
    lastMatch_ = now;
    for (const auto& pair : queue_.match(now)) openRoom(pair, now);
}

void RankedPlay::openRoom(const Matchmaker::Pair& pair, double now) {
    Connection* a = connections_.find(pair.a.conn);
    Connection* b = connections_.find(pair.b.conn);
    // Gone or busy since it queued: the other waits on, keeping its place.
    if (!a || a->room || !b || b->room) {
        for (Connection* back : {a, b})
            if (back && !back->room) queue_.add(back == a ? pair.a : pair.b);
        return;
    }
    const std::string name = "quick-" + RandomHex(6);
    // Told first: the room that follows is theirs, not one they stumble into.
    out_.send(a->id, proto::QuickMatchStatus{false, pair.a.rating, Cause::None});
    out_.send(b->id, proto::QuickMatchStatus{false, pair.b.rating, Cause::None});
    rooms_.create(*a, proto::CreateRoom{name, false, 2}, true);
    Room* room = rooms_.find(name);
    if (!room || a->room != room) {
        for (Connection* c : {a, b}) out_.send(c->id, proto::QuickMatchStatus{false, 0, Cause::ServerRoomLimit});
        return;
    }
    room->ranked = true;
    // The stake: a quarter of the lower balance in hundreds, never above the rules' highest.
    const auto bets = rules_.keys.find(kBetsKey);
    const std::int32_t highest = bets == rules_.keys.end() ? 0 : bets->second.max;
    const std::int32_t lower = std::min(pair.a.balance, pair.b.balance);
    const std::int32_t stake = std::clamp(lower / 4 / 100 * 100, 0, std::max(0, highest));
    const auto& distances = rules_.race.distances;
    const std::int32_t distance =
        distances.empty() ? 0 : std::uniform_int_distribution<std::int32_t>(0, static_cast<std::int32_t>(distances.size()) - 1)(random_);
    room->pinned = {{kDistanceKey, distance}, {kBetsKey, stake}};
    std::vector<proto::Property> chosen{{kDistanceKey, distance}, {kBetsKey, stake}};
    const std::uint32_t revision = room->properties.apply(chosen);
    rooms_.notify(*room, proto::PropertiesChanged{revision, 0, chosen});
    ++roomsOpened_;
    rooms_.joinChecked(*b, name, now);
    if (log_) log_("quick match " + name + ": " + a->userId + " (" + std::to_string(pair.a.rating) + ") and " + b->userId + " (" +
                   std::to_string(pair.b.rating) + "), stake " + std::to_string(stake));
}

Racer RankedPlay::racerOf(const Room& room, const Member& m) const {
    Racer r;
    r.userId = m.userId;
    r.name = m.userId;
    const proto::Value* v = room.properties.find(room.isMaster(m.actor) ? kMasterSnapshotKey : kOpponentSnapshotKey);
    if (const auto* text = v ? std::get_if<std::string>(v) : nullptr) {
        const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_object()) {
            if (auto it = j.find("playerName"); it != j.end() && it->is_string()) r.name = it->get<std::string>();
            if (auto it = j.find("nationIndex"); it != j.end() && it->is_number_integer()) r.nation = it->get<std::int32_t>();
            if (auto it = j.find("xeIndex"); it != j.end() && it->is_number_integer()) r.bike = it->get<std::int32_t>();
        }
    }
    if (auto t = room.round.times.find(m.actor); t != room.round.times.end()) r.time = t->second;
    return r;
}

void RankedPlay::resultAccepted(Room& room) {
    if (room.round.counted || room.members().size() != 2) return;
    if (room.round.times.size() == 1) awaiting_[room.name()] = {room.order(), now_};
    if (room.round.times.size() < 2) return;
    awaiting_.erase(room.name());
    settle(room, 0);
}

void RankedPlay::leavingRace(Room& room, std::int32_t actor) {
    if (room.members().size() != 2) return;
    // Gone after its own finish with the other still riding: the other's time can only be
    // longer, so the leaver has won. Gone before finishing: lost.
    const auto& times = room.round.times;
    if (times.count(actor) && times.size() == 1) {
        for (const Member& m : room.members())
            if (m.actor != actor) return settle(room, m.actor);
    }
    settle(room, actor);
}

void RankedPlay::raceEnding(Room& room) {
    // One finished, the other never did (its time ran out): the finisher wins. Nobody
    // finished: no race to rate.
    if (room.round.counted || room.members().size() != 2 || room.round.times.size() != 1) return;
    for (const Member& m : room.members())
        if (!room.round.times.count(m.actor)) return settle(room, m.actor);
}

// Both results in (loser 0): the faster wins. Leaving before that, or never finishing, loses.
void RankedPlay::settle(Room& room, std::int32_t leaver) {
    if (!ladder_ || room.round.counted) return;
    room.round.counted = true;
    const Member& ma = room.members()[0];
    const Member& mb = room.members()[1];
    RefereedRace race;
    race.raceId = RandomHex(12);
    race.a = racerOf(room, ma);
    race.b = racerOf(room, mb);
    if (leaver == ma.actor) race.resultOfA = RaceResult::Loss;
    else if (leaver == mb.actor) race.resultOfA = RaceResult::Win;
    else race.resultOfA = Compare(*race.a.time, *race.b.time);
    const proto::Value* d = room.properties.find(kDistanceKey);
    race.distanceIndex = d && std::holds_alternative<std::int32_t>(*d) ? std::get<std::int32_t>(*d) : 0;
    race.at = wallNow();
    // A leaver's time, if it had one, is still a time it rode.
    const ConnId a = ma.conn, b = mb.conn;
    const std::string roomName = room.name();
    ladder_->record(race, [this, a, b, race, roomName, unfinished = leaver != 0](std::optional<RaceRatings> ratings) {
        if (log_)
            log_("rated " + roomName + ": " + race.a.userId +
                 (race.resultOfA == RaceResult::Win ? " beat " : race.resultOfA == RaceResult::Loss ? " lost to " : " tied with ") +
                 race.b.userId + (unfinished ? " (one did not finish)" : "") + (ratings ? "" : ": not written"));
        if (ratings) ratingsReady(a, b, race, *ratings);
    });
}

void RankedPlay::ratingsReady(ConnId a, ConnId b, const RefereedRace& race, const RaceRatings& ratings) {
    const std::pair<ConnId, proto::RatingChanged> told[] = {
        {a, {OutcomeOf(race.resultOfA), ratings.a.before, ratings.a.after, ratings.pointsA}},
        {b, {OutcomeOf(Opposite(race.resultOfA)), ratings.b.before, ratings.b.after, ratings.pointsB}},
    };
    for (const auto& [conn, message] : told) {
        Connection* c = connections_.find(conn);
        if (c && c->protocolVersion >= proto::kRankedVersion) out_.send(c->id, message);
    }
}

void RankedPlay::board(Connection& c, const proto::GetBoard& request) {
    if (!mayAsk(c, Kind::GetBoard)) return;
    BoardQuery q;
    q.kind = request.board == proto::BoardKind::Time ? BoardKind::Time : BoardKind::Rating;
    q.distanceIndex = request.distanceIndex;
    q.bikeClass = request.bikeClass;
    q.nation = std::max(-1, request.nation);
    q.thisWeek = request.thisWeek;
    q.userId = c.userId;
    q.now = wallNow();
    q.limit = static_cast<int>(proto::kMaxBoardRows);
    const ConnId id = c.id;
    ladder_->board(q, [this, id, request, nation = q.nation](BoardPage page) {
        if (!connections_.find(id)) return;
        proto::Board out{request.board, request.distanceIndex, request.bikeClass, nation, request.thisWeek, {}, false, {}};
        for (const BoardRow& r : page.rows) out.rows.push_back(EntryOf(r));
        if (page.own) out.hasOwn = true, out.own = EntryOf(*page.own);
        out_.send(id, out);
    });
}

void RankedPlay::league(Connection& c) {
    if (!mayAsk(c, Kind::GetLeague)) return;
    const std::int64_t now = wallNow();
    const ConnId id = c.id;
    ladder_->league(c.userId, now, [this, id, now](LeagueTable t) {
        if (!connections_.find(id)) return;
        proto::League out;
        out.tier = static_cast<std::uint8_t>(t.tier);
        out.division = t.division;
        out.secondsToReset = static_cast<std::uint32_t>(std::max<std::int64_t>(0, t.resetAt - now));
        for (const BoardRow& r : t.rows)
            if (out.rows.size() < proto::kMaxLeagueRows) out.rows.push_back(EntryOf(r));
        if (t.own) out.hasOwn = true, out.own = EntryOf(*t.own);
        out_.send(id, out);
    });
}

void RankedPlay::grantPaid(Connection& c, const proto::GrantPaid& request) {
    if (!mayAsk(c, Kind::GrantPaid)) return;
    const ConnId id = c.id;
    ladder_->markPaid(c.userId, request.grantId, [this, id](bool paid) {
        if (!paid && connections_.find(id)) out_.deny(id, Kind::GrantPaid, Cause::NotFound);
    });
}

void RankedPlay::welcomed(Connection& c) {
    if (ladder_ && c.protocolVersion >= proto::kRankedVersion) offerGrants(c);
}

void RankedPlay::offerGrants(Connection& c) {
    const ConnId id = c.id;
    ladder_->unpaidGrants(c.userId, [this, id](std::vector<Grant> grants) {
        if (!connections_.find(id)) return;
        for (const Grant& g : grants)
            out_.send(id, proto::GrantOffered{g.id, g.userId, static_cast<std::int32_t>(g.week), static_cast<std::uint8_t>(g.tier),
                                              static_cast<std::uint16_t>(g.place), g.coins, g.medals});
    });
}

}  // namespace rl::server

/*
 * Keeps the ranked ladder in SQL tables. record books one race in a single transaction across
 * ratings, the week's league and best times; closeWeeks later turns ended weeks into new tiers and
 * unpaid grants, which unpaidGrants lists and markPaid settles. The tier that closing a week
 * leaves in players decides the division a player enters at the next week's first race. The
 * writing helpers return false on an error, and the transaction bodies pass that on so that no
 * half-booked race or week remains.
 */
#include "server/SqliteLadder.h"

#include <algorithm>

#include "server/Crypto.h"
#include "server/League.h"

namespace rl::server {
namespace {

RaceResult Opposite(RaceResult r) {
    return r == RaceResult::Win ? RaceResult::Loss : r == RaceResult::Loss ? RaceResult::Win : RaceResult::Tie;
}

// Expects user id, name, nation and a number in columns 0 to 3, so the queries that use it must
// select in that order. The number is a rating, a time or league points.
BoardRow RowOf(SqlStatement& q, std::uint32_t rank) {
    return BoardRow{rank, q.text(0), q.text(1), static_cast<std::int32_t>(q.integer(2)), q.real(3)};
}

}  // namespace

// An unknown user id gives a default LadderPlayer; record therefore inserts both players before it
// reads them.
LadderPlayer SqliteLadder::player(const std::string& userId) {
    auto& q = db_.statement("SELECT rating, races, tier FROM players WHERE user_id = ?1");
    if (!q.bind(1, userId).step()) return {};
    return LadderPlayer{static_cast<std::int32_t>(q.integer(0)), q.integer(1), static_cast<std::int32_t>(q.integer(2))};
}

// Only a new player gets the start rating. For a known one the conflict branch refreshes name and
// nation and leaves rating, races and tier alone.
bool SqliteLadder::upsertPlayer(const Racer& r) {
    return db_
        .statement("INSERT INTO players(user_id, name, nation, rating) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT(user_id) DO UPDATE SET name = excluded.name, nation = excluded.nation")
        .bind(1, r.userId)
        .bind(2, r.name)
        .bind(3, std::int64_t{r.nation})
        .bind(4, std::int64_t{kStartRating})
        .run();
}

// Gives the player a place in the week's league at the first race and changes nothing after that,
// so tier and division stay fixed for the week.
bool SqliteLadder::joinWeek(const std::string& userId, std::int64_t week, std::int32_t tier) {
    auto& there = db_.statement("SELECT 1 FROM league WHERE week = ?1 AND user_id = ?2");
    if (there.bind(1, week).bind(2, userId).step()) return true;
    // step returns false both for no row and for an error; only the first may go on to insert.
    if (there.failed()) return false;
    // The tier's newest division while it has room, else a new one.
    auto& last = db_.statement("SELECT division, size FROM divisions WHERE week = ?1 AND tier = ?2 ORDER BY division DESC LIMIT 1");
    // The first player of a tier in a week opens division 1. If a division held 30 and division 2
    // had 30 players, the next one would open division 3.
    std::int64_t division = 1, size = 0;
    if (last.bind(1, week).bind(2, std::int64_t{tier}).step()) {
        division = last.integer(0), size = last.integer(1);
        if (size >= league::kDivisionSize) ++division, size = 0;
    }
    // The division's size and the league row must grow together, because closeWeek takes the size
    // from divisions to judge places. The caller's transaction holds the two writes together.
    return db_
               .statement("INSERT INTO divisions(week, tier, division, size) VALUES (?1, ?2, ?3, 1) "
                          "ON CONFLICT DO UPDATE SET size = size + 1")
               .bind(1, week)
               .bind(2, std::int64_t{tier})
               .bind(3, division)
               .run() &&
           db_.statement("INSERT INTO league(week, user_id, tier, division) VALUES (?1, ?2, ?3, ?4)")
               .bind(1, week)
               .bind(2, userId)
               .bind(3, std::int64_t{tier})
               .bind(4, division)
               .run();
}

// An update that matches no row still succeeds, so the points would vanish silently if joinWeek
// had not run first. Races count here for ties as well, unlike in players.
bool SqliteLadder::addPoints(const std::string& userId, std::int64_t week, std::int32_t points) {
    return db_.statement("UPDATE league SET points = points + ?3, races = races + 1 WHERE week = ?1 AND user_id = ?2")
        .bind(1, week)
        .bind(2, userId)
        .bind(3, std::int64_t{points})
        .run();
}

bool SqliteLadder::keepBest(const Racer& r, std::int32_t distance, std::int64_t week) {
    // A rider without a time has nothing to record, which is no error. The negated test also turns
    // away NaN, which a plain <= 0 would let through.
    if (!r.time || !(*r.time > 0)) return true;
    // Week -1 holds the all-time best, so each time is written twice. The smaller time stays: with
    // 61.2 stored, 59.8 replaces it and 63.0 does not.
    for (const std::int64_t w : {std::int64_t{-1}, week}) {
        const bool ok = db_.statement("INSERT INTO best_times(distance, bike, week, user_id, time) VALUES (?1, ?2, ?3, ?4, ?5) "
                                      "ON CONFLICT DO UPDATE SET time = min(time, excluded.time)")
                            .bind(1, std::int64_t{distance})
                            .bind(2, std::int64_t{r.bike})
                            .bind(3, w)
                            .bind(4, r.userId)
                            .bind(5, *r.time)
                            .run();
        if (!ok) return false;
    }
    return true;
}

std::optional<RaceRatings> SqliteLadder::record(const RefereedRace& race) {
    // A race against oneself would book both results on one player.
    if (race.a.userId == race.b.userId) return std::nullopt;
    std::optional<RaceRatings> out;
    // The week comes from the race's own time, not from when it is recorded.
    const std::int64_t week = league::WeekOf(race.at);
    const bool ok = db_.transaction([&] {
        auto& counted = db_.statement(
            "INSERT INTO races(race_id, at, a, b, result_of_a, distance, time_a, time_b) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
            "ON CONFLICT DO NOTHING");
        counted.bind(1, race.raceId).bind(2, race.at).bind(3, race.a.userId).bind(4, race.b.userId);
        counted.bind(5, std::int64_t{static_cast<int>(race.resultOfA)}).bind(6, std::int64_t{race.distanceIndex});
        // A missing time is stored as 0 in the race row; keepBest skips it, so it never becomes a
        // best time.
        counted.bind(7, race.a.time.value_or(0)).bind(8, race.b.time.value_or(0));
        // changes() speaks of the latest write, so it has to be read before the next statement
        // runs.
        if (!counted.run() || db_.changes() == 0) return false;  // seen before: nothing changes
        if (!upsertPlayer(race.a) || !upsertPlayer(race.b)) return false;
        // Both players are read before either rating is written, so each is rated against the
        // other's rating from before the race. Reading after the first update would make the
        // result depend on who is a and who is b.
        const LadderPlayer a = player(race.a.userId), b = player(race.b.userId);
        const RaceResult resultOfB = Opposite(race.resultOfA);
        RaceRatings r;
        r.a = {a.rating, RateRace(a.rating, a.races, b.rating, race.resultOfA)};
        r.b = {b.rating, RateRace(b.rating, b.races, a.rating, resultOfB)};
        r.pointsA = league::PointsFor(race.resultOfA);
        r.pointsB = league::PointsFor(resultOfB);
        auto rate = [&](const std::string& userId, const RatingChange& change, RaceResult result) {
            // A tie is no race for the rating: neither the number nor the K moves.
            if (result == RaceResult::Tie) return true;
            // The comparison binds as 1 or 0, so a win raises wins and a loss only races.
            return db_.statement("UPDATE players SET rating = ?2, races = races + 1, wins = wins + ?3 WHERE user_id = ?1")
                .bind(1, userId)
                .bind(2, std::int64_t{change.after})
                .bind(3, std::int64_t{result == RaceResult::Win})
                .run();
        };
        if (!rate(race.a.userId, r.a, race.resultOfA) || !rate(race.b.userId, r.b, resultOfB)) return false;
        // The league rows must exist before addPoints updates them. A tie skips the rating above
        // but still enters the week and takes its points.
        if (!joinWeek(race.a.userId, week, a.tier) || !joinWeek(race.b.userId, week, b.tier)) return false;
        if (!addPoints(race.a.userId, week, r.pointsA) || !addPoints(race.b.userId, week, r.pointsB)) return false;
        if (!keepBest(race.a, race.distanceIndex, week) || !keepBest(race.b, race.distanceIndex, week)) return false;
        out = r;
        return true;
    });
    // If the transaction fails after its body has filled out, the ratings were not kept and must
    // not be reported.
    if (!ok) out.reset();
    return out;
}

BoardPage SqliteLadder::board(const BoardQuery& q) {
    return q.kind == BoardKind::Rating ? ratingBoard(q) : timeBoard(q);
}

// Ratings: every player, or those who raced this week; the world or one nation.
BoardPage SqliteLadder::ratingBoard(const BoardQuery& q) {
    const std::int64_t week = league::WeekOf(q.now);
    BoardPage page;
    // A negative nation means the whole world, and thisWeek 0 switches the league test off, so one
    // statement serves all four views.
    auto& rows = db_.statement(
        "SELECT p.user_id, p.name, p.nation, p.rating FROM players p "
        "WHERE (?1 < 0 OR p.nation = ?1) AND (?2 = 0 OR EXISTS(SELECT 1 FROM league l WHERE l.week = ?3 AND l.user_id = p.user_id)) "
        "ORDER BY p.rating DESC, p.user_id LIMIT ?4");
    // Ranks in the list are plain positions, starting at 1.
    rows.bind(1, std::int64_t{q.nation}).bind(2, std::int64_t{q.thisWeek}).bind(3, week).bind(4, std::int64_t{q.limit});
    while (rows.step()) page.rows.push_back(RowOf(rows, static_cast<std::uint32_t>(page.rows.size() + 1)));
    // Equal ratings share a rank in the own row; the list orders them by id.
    auto& own = db_.statement(
        "SELECT p.user_id, p.name, p.nation, p.rating, (SELECT count(*) FROM players o WHERE o.rating > p.rating "
        "AND (?2 < 0 OR o.nation = ?2) AND (?3 = 0 OR EXISTS(SELECT 1 FROM league l WHERE l.week = ?4 AND l.user_id = o.user_id))) "
        "FROM players p WHERE p.user_id = ?1 AND (?2 < 0 OR p.nation = ?2) "
        "AND (?3 = 0 OR EXISTS(SELECT 1 FROM league l WHERE l.week = ?4 AND l.user_id = p.user_id))");
    // The own rank is one more than the number of better players under the same filters. With
    // ratings 1500, 1400 and 1400, both of the lower two have own rank 2, while the list shows 2
    // and 3. The row is looked up apart from the list, so it is there even when the player is
    // beyond the limit.
    own.bind(1, q.userId).bind(2, std::int64_t{q.nation}).bind(3, std::int64_t{q.thisWeek}).bind(4, week);
    if (own.step()) page.own = RowOf(own, static_cast<std::uint32_t>(own.integer(4) + 1));
    return page;
}

// Best times of a distance and bike class, all time or this week; the world or one nation.
BoardPage SqliteLadder::timeBoard(const BoardQuery& q) {
    // -1 is the key under which keepBest stores all-time bests, so both views use the same query.
    const std::int64_t week = q.thisWeek ? league::WeekOf(q.now) : -1;
    BoardPage page;
    auto& rows = db_.statement(
        "SELECT t.user_id, p.name, p.nation, t.time FROM best_times t JOIN players p ON p.user_id = t.user_id "
        "WHERE t.distance = ?1 AND t.bike = ?2 AND t.week = ?3 AND (?4 < 0 OR p.nation = ?4) "
        "ORDER BY t.time, t.user_id LIMIT ?5");
    rows.bind(1, std::int64_t{q.distanceIndex}).bind(2, std::int64_t{q.bikeClass}).bind(3, week);
    rows.bind(4, std::int64_t{q.nation}).bind(5, std::int64_t{q.limit});
    while (rows.step()) page.rows.push_back(RowOf(rows, static_cast<std::uint32_t>(page.rows.size() + 1)));
    // Counts strictly faster times of the same distance, bike and week, within the nation if one
    // is given. Times 58.0, 60.0 and 60.0 give both slower riders own rank 2.
    auto& own = db_.statement(
        "SELECT t.user_id, p.name, p.nation, t.time, (SELECT count(*) FROM best_times o JOIN players op ON op.user_id = o.user_id "
        "WHERE o.distance = t.distance AND o.bike = t.bike AND o.week = t.week AND o.time < t.time AND (?4 < 0 OR op.nation = ?4)) "
        "FROM best_times t JOIN players p ON p.user_id = t.user_id "
        "WHERE t.user_id = ?5 AND t.distance = ?1 AND t.bike = ?2 AND t.week = ?3 AND (?4 < 0 OR p.nation = ?4)");
    own.bind(1, std::int64_t{q.distanceIndex}).bind(2, std::int64_t{q.bikeClass}).bind(3, week);
    own.bind(4, std::int64_t{q.nation}).bind(5, q.userId);
    // Stays unset when the player has no time here or belongs to another nation.
    if (own.step()) page.own = RowOf(own, static_cast<std::uint32_t>(own.integer(4) + 1));
    return page;
}

LeagueTable SqliteLadder::league(const std::string& userId, std::int64_t now) {
    LeagueTable t;
    t.week = league::WeekOf(now);
    t.resetAt = league::WeekStart(t.week + 1);
    // Used for a player who has not raced this week: the table then goes back with this tier and
    // no rows.
    t.tier = player(userId).tier;
    auto& mine = db_.statement("SELECT tier, division FROM league WHERE week = ?1 AND user_id = ?2");
    if (!mine.bind(1, t.week).bind(2, userId).step()) return t;
    // The week's own entry wins over the tier in players, since the division was chosen by it.
    t.tier = static_cast<std::int32_t>(mine.integer(0));
    t.division = static_cast<std::int32_t>(mine.integer(1));
    auto& rows = db_.statement(
        "SELECT l.user_id, p.name, p.nation, l.points FROM league l JOIN players p ON p.user_id = l.user_id "
        "WHERE l.week = ?1 AND l.tier = ?2 AND l.division = ?3 ORDER BY l.points DESC, l.races DESC, l.user_id");
    // Sorted by points, races and id as in closeWeek, so the rank shown is the place that would
    // count if the week ended now.
    rows.bind(1, t.week).bind(2, std::int64_t{t.tier}).bind(3, std::int64_t{t.division});
    while (rows.step()) {
        t.rows.push_back(RowOf(rows, static_cast<std::uint32_t>(t.rows.size() + 1)));
        if (t.rows.back().userId == userId) t.own = t.rows.back();
    }
    return t;
}

bool SqliteLadder::closeWeek(std::int64_t week, std::size_t& moved) {
    // One pass over the week in division order; places by points, then races run, then id.
    auto& rows = db_.statement(
        "SELECT user_id, tier, division, (SELECT size FROM divisions d WHERE d.week = l.week AND d.tier = l.tier "
        "AND d.division = l.division) FROM league l WHERE week = ?1 ORDER BY tier, division, points DESC, races DESC, user_id");
    rows.bind(1, week);
    struct Placed {
        std::string userId;
        std::int32_t tier, place, size;
    };
    // The places are collected first and written afterwards, so no update runs while the query is
    // still being read.
    std::vector<Placed> placed;
    // No real tier or division is expected to be -1, so the first row starts a new count.
    std::int64_t lastTier = -1, lastDivision = -1;
    std::int32_t place = 0;
    while (rows.step()) {
        const std::int64_t tier = rows.integer(1), division = rows.integer(2);
        // Places start over in each division: two players in division 1 get 1 and 2, and the first
        // of division 2 gets 1 again. This relies on the query sorting by tier and division first.
        if (tier != lastTier || division != lastDivision) place = 0, lastTier = tier, lastDivision = division;
        placed.push_back({rows.text(0), static_cast<std::int32_t>(tier), ++place, static_cast<std::int32_t>(rows.integer(3))});
    }
    // A read that broke off would leave players without a place, so the week is not closed on a
    // partial list.
    if (rows.failed()) return false;
    auto& setTier = db_.statement("UPDATE players SET tier = ?2 WHERE user_id = ?1");
    auto& grant = db_.statement(
        "INSERT INTO grants(grant_id, user_id, week, tier, place, coins, medals) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
        "ON CONFLICT DO NOTHING");
    for (const Placed& p : placed) {
        // Both the next tier and the reward follow from the tier the week was raced in, not from
        // the one now in players.
        const int next = league::NextTier(p.tier, p.place, p.size);
        if (next != p.tier) {
            if (!setTier.reset().bind(1, p.userId).bind(2, std::int64_t{next}).run()) return false;
            ++moved;
        }
        const league::Reward reward = league::RewardFor(p.tier, p.place, p.size);
        // A grant row is written for each placed player under a new random id, which the client
        // later names to have it marked as paid.
        grant.reset().bind(1, RandomHex(12)).bind(2, p.userId).bind(3, week).bind(4, std::int64_t{p.tier});
        grant.bind(5, std::int64_t{p.place}).bind(6, std::int64_t{reward.coins}).bind(7, std::int64_t{reward.medals});
        if (!grant.run()) return false;
    }
    return true;
}

// Closes the ended weeks from open_week on, all in one transaction, and returns how many there
// were. open_week moves in the same transaction, so a week is not paid twice, and after a failure
// the next call finds the old value and tries again.
std::size_t SqliteLadder::closeWeeks(std::int64_t now) {
    const std::int64_t current = league::WeekOf(now);
    std::size_t moved = 0, closed = 0;
    const bool ok = db_.transaction([&] {
        auto& state = db_.statement("SELECT value FROM ladder_state WHERE key = 'open_week'");
        std::optional<std::int64_t> open;
        if (state.step()) open = state.integer(0);
        if (state.failed()) return false;
        if (!open) {
            // Never closed here: the open week is the first one raced in, or this one.
            auto& first = db_.statement("SELECT min(week) FROM league");
            // min() over an empty table still returns one row, holding NULL, so the row alone does
            // not prove that a race was run.
            open = first.step() && !first.isNull(0) ? first.integer(0) : current;
        }
        // Nothing has ended yet. The first call stores the open week here; later ones leave the
        // stored value as it is.
        if (*open >= current) {
            return db_.statement("INSERT INTO ladder_state(key, value) VALUES ('open_week', ?1) ON CONFLICT DO NOTHING")
                .bind(1, *open)
                .run();
        }
        // The running week is left out. With open week 100, current week 103 and races in 100 and
        // 102, two weeks are closed and 103 is stored. Going upwards lets the newest closed week
        // have the last word on a tier.
        auto& weeks = db_.statement("SELECT DISTINCT week FROM league WHERE week >= ?1 AND week < ?2 ORDER BY week");
        weeks.bind(1, *open).bind(2, current);
        // The list is read to its end before closeWeek starts writing.
        std::vector<std::int64_t> ended;
        while (weeks.step()) ended.push_back(weeks.integer(0));
        for (const std::int64_t w : ended)
            if (!closeWeek(w, moved)) return false;
        closed = ended.size();
        return db_.statement("INSERT INTO ladder_state(key, value) VALUES ('open_week', ?1) ON CONFLICT DO UPDATE SET value = ?1")
            .bind(1, current)
            .run();
    });
    return ok ? closed : 0;
}

std::vector<Grant> SqliteLadder::unpaidGrants(const std::string& userId) {
    std::vector<Grant> out;
    auto& q = db_.statement(
        "SELECT grant_id, week, tier, place, coins, medals FROM grants WHERE user_id = ?1 AND paid = 0 ORDER BY week");
    // Oldest week first.
    q.bind(1, userId);
    while (q.step())
        out.push_back(Grant{q.text(0), userId, q.integer(1), static_cast<std::int32_t>(q.integer(2)),
                            static_cast<std::int32_t>(q.integer(3)), static_cast<std::int32_t>(q.integer(4)),
                            static_cast<std::int32_t>(q.integer(5))});
    return out;
}

bool SqliteLadder::markPaid(const std::string& userId, const std::string& grantId) {
    // Matching the user id keeps a player from settling someone else's grant, and paid = 0 makes
    // it work once: a second call changes no row and returns false.
    auto& q = db_.statement("UPDATE grants SET paid = 1 WHERE grant_id = ?1 AND user_id = ?2 AND paid = 0");
    return q.bind(1, grantId).bind(2, userId).run() && db_.changes() == 1;
}

}  // namespace rl::server

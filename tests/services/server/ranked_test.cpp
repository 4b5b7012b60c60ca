// Ranked play: ratings from refereed races only, the quick-match queue and the rooms it opens,
// weekly leagues with promotion, relegation and grants paid once, and the boards with the
// player's own rank.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "../cluster/ClusterFixture.h"
#include "CoreFixture.h"
#include "server/Database.h"
#include "server/LadderClient.h"
#include "server/League.h"
#include "server/Matchmaker.h"
#include "server/Rating.h"
#include "server/RedisLadder.h"
#include "server/SqliteLadder.h"
#include "support/TempFolder.h"

namespace rl::server {
namespace {

using proto::Cause;
using proto::RpcTarget;

// Each row feeds RateRace a rating, a race count, an opponent and a result. At K 48 a rider at
// 1400 against 1800 is expected to score 1/11, so a win brings 48 * 10/11 = 43.6, rounded to 44.
// The same gap seen from the favourite's side brings 48 * 1/11 = 4.4, rounded to 4.
TEST(Rating, EloWithAKThatShrinksWithRaces) {
    const struct {
        std::int32_t rating;
        std::int64_t races;
        std::int32_t opponent;
        RaceResult result;
        // The rating expected after the race. In the last row an even loss at K 48 would take 24
        // from 110 and leave 86, so the 100 comes from the clamp.
        std::int32_t after;
    } cases[] = {
        {1500, 0, 1500, RaceResult::Win, 1524},    // K 48, an even race: half of it
        {1500, 0, 1500, RaceResult::Loss, 1476},
        {1500, 0, 1500, RaceResult::Tie, 1500},    // a tie changes nothing
        {1500, 0, 1900, RaceResult::Tie, 1500},    // not even against a far better rider
        {1500, 10, 1500, RaceResult::Win, 1516},   // K 32
        {1500, 1000, 1500, RaceResult::Win, 1508}, // K near 16
        {1400, 0, 1800, RaceResult::Win, 1444},    // the underdog's win is worth more
        {1800, 0, 1400, RaceResult::Win, 1804},    // the favourite's less
        {110, 0, 110, RaceResult::Loss, 100},      // never below the floor
    };
    for (const auto& c : cases)
        EXPECT_EQ(RateRace(c.rating, c.races, c.opponent, c.result), c.after)
            << c.rating << " after " << c.races << " races against " << c.opponent;
}

// The last field of an entry is the time it joined, on the same clock that match() is given, so
// every wait here is exact and no real time passes.
TEST(Matchmaker, PairsTheNearestAndWidensTheWindowWithTheWait) {
    Matchmaker queue;
    queue.add({1, "near-a", 1500, 1000, 0});
    queue.add({2, "far", 2100, 1000, 0});
    queue.add({3, "near-b", 1540, 1000, 0});
    // At time 0 nobody has waited and the window is its bare 50. The two near riders are 40 apart
    // and fit; "far" is 560 from the closest of them and stays queued.
    auto pairs = queue.match(0);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].a.userId, "near-a");
    EXPECT_EQ(pairs[0].b.userId, "near-b");
    // The newcomer joins one second after "far". This makes the two waits differ, so the test can
    // tell whose window counts and who comes first in the pair.
    queue.add({4, "newcomer", 1500, 1000, 1});
    // 600 points apart: a window of 50 + 25 per second reaches it after 22 s of the far one's wait.
    EXPECT_TRUE(queue.match(10).empty());
    // Just short of the limit: 50 + 25 * 21.9 = 597.5, still under the 600 points between them.
    EXPECT_TRUE(queue.match(21.9).empty());
    // "far" has waited 22 s and reaches 50 + 550 = 600, while the newcomer's 21 s give only 575.
    // One side's window is therefore enough; asking both to reach would leave this call empty.
    pairs = queue.match(22);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].a.userId, "far") << "the longer wait picks";
    EXPECT_EQ(queue.size(), 0u);
    // The first field is the key that remove() takes. Removing it a second time must report false,
    // which is how a caller learns that the entry was no longer queued.
    queue.add({5, "leaves", 1500, 0, 30});
    EXPECT_TRUE(queue.remove(5));
    EXPECT_FALSE(queue.remove(5));
    EXPECT_GE(Matchmaker::Window(120), 3000) << "in two minutes anyone fits";
}

// The same ladder in both stores: the node's SQLite file, and Redis for a cluster.
class LadderTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the store: true starts a redis-server for this test alone, false uses a
    // file in folder_. If Redis does not start, the ASSERT leaves SetUp before Open() asks it for
    // a port.
    void SetUp() override {
        if (GetParam()) {
            redis_ = std::make_unique<test::RedisProcess>();
            ASSERT_TRUE(redis_->running()) << "redis-server did not start";
        }
        Open();
    }
    // Opened again: a restart of the server (the records stay in the file, or in Redis).
    void Open() {
        // The ladder goes before the database it was built on. Both are dropped before anything is
        // opened again, so the new objects can know only what the store kept.
        ladder_.reset();
        db_.reset();
        if (GetParam()) {
            ladder_ = std::make_unique<RedisLadder>("127.0.0.1", redis_->port(), 0, "test-node");
            return;
        }
        // An ASSERT may only stand in a function that returns void, so Open() reports a failed
        // database as a test failure and hands nothing back.
        std::string error;
        db_ = Database::Open((folder_.path() / "server.db").string(), error);
        ASSERT_TRUE(db_) << error;
        ladder_ = std::make_unique<SqliteLadder>(*db_);
    }
    // Derives the display name from the id, so a row can be traced back to its rider. The nation
    // defaults to 0, which is a real nation in the board test and not a mark for "none".
    static Racer R(const std::string& id, double time, std::int32_t nation = 0) { return Racer{id, "name " + id, nation, 0, time}; }
    std::optional<RaceRatings> Race(const std::string& a, const std::string& b, RaceResult result, std::int64_t at,
                                    std::int32_t nationA = 0) {
        // Members of a braced list are evaluated in order, so the id's ++races_ comes before the
        // time is worked out. The first race is "race-1" with a time of 20 + 1 % 7 = 21 for the
        // first rider. The outcome is the one passed in and is not derived from the two times.
        return ladder_->record(RefereedRace{"race-" + std::to_string(++races_), R(a, 20.0 + races_ % 7, nationA), R(b, 21.5),
                                            result, 1, at});
    }
    // A Monday noon in 2027.
    const std::int64_t monday_ = league::WeekStart(league::WeekOf(1798545600)) + 12 * 3600;
    // Members are destroyed in reverse order: the ladder first, then the database or the Redis
    // process under it, and the folder with the files last. Keep this order when adding members.
    rl::test::TempFolder folder_;
    std::unique_ptr<test::RedisProcess> redis_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Ladder> ladder_;
    int races_ = 0;
};
// Each test below runs once per store, so both must give the same answers. The generator turns the
// parameter into a readable suffix, Redis or Sqlite.
INSTANTIATE_TEST_SUITE_P(SqliteAndRedis, LadderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Redis" : "Sqlite"; });

// Both riders start equal, so the first win moves each by half of K 48: 1524 and 1476. The tie
// that follows has to leave the ratings as they are, and the race count too, because that count
// sets the next K.
TEST_P(LadderTest, RacesMoveRatingsOnceAndTiesMoveNothing) {
    const auto first = Race("ann", "bob", RaceResult::Win, monday_);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->a.before, kStartRating);
    EXPECT_EQ(first->a.after, 1524);
    EXPECT_EQ(first->b.after, 1476);
    EXPECT_EQ(first->pointsA, league::PointsFor(RaceResult::Win));
    const auto tie = Race("ann", "bob", RaceResult::Tie, monday_);
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->a.after, tie->a.before);
    EXPECT_EQ(ladder_->player("ann").races, 1) << "a tie is no race for the K either";
    // Race() numbers from 1, so this is the id of the very first race. The ladder has to return an
    // empty result and leave ann at 1524, which makes it harmless to record a result again.
    RefereedRace again{"race-1", R("ann", 20), R("bob", 21), RaceResult::Win, 1, monday_};
    EXPECT_FALSE(ladder_->record(again)) << "a race id counts once";
    EXPECT_EQ(ladder_->player("ann").rating, 1524);
}

TEST_P(LadderTest, TheWeeklyResetPromotesRelegatesAndGrantsOnceAcrossARestart) {
    // Eight players: wins give the top ones the most points.
    const std::string ids[] = {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"};
    // The lower index always wins, over 28 races: p1 wins seven, p2 six, down to p8 with none, so
    // no two riders have the same number of wins. The latest race is at 6 * 60 + 7 = 367 s past
    // noon, well before the table is read an hour after noon.
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j) Race(ids[i], ids[j], RaceResult::Win, monday_ + i * 60 + j);
    EXPECT_EQ(ladder_->closeWeeks(monday_ + 3600), 0u) << "the week has not ended";
    // Asking for p5 returns the whole division with p5's own row beside it. Three wins put p5
    // behind the four riders above, hence rank 5.
    const LeagueTable table = ladder_->league("p5", monday_ + 3600);
    ASSERT_EQ(table.rows.size(), 8u);
    EXPECT_EQ(table.rows.front().userId, "p1");
    ASSERT_TRUE(table.own);
    EXPECT_EQ(table.own->rank, 5u);
    EXPECT_EQ(table.resetAt, league::WeekStart(league::WeekOf(monday_) + 1));

    // Noon on the following Monday, when the week of the races is over. The first call closes it
    // and the next one finds nothing left to close.
    const std::int64_t nextWeek = monday_ + 7 * 24 * 3600;
    EXPECT_EQ(ladder_->closeWeeks(nextWeek), 1u);
    EXPECT_EQ(ladder_->closeWeeks(nextWeek + 60), 0u) << "once a week";
    // p4 and p5 are left out of the list. The bottom riders are in it because relegation from the
    // lowest tier must leave them at 0 and not take them below it.
    const struct {
        const char* id;
        std::int32_t tier;
    } after[] = {{"p1", 1}, {"p2", 1}, {"p3", 0}, {"p6", 0}, {"p7", 0}, {"p8", 0}};  // Bronze has no tier below
    for (const auto& a : after) EXPECT_EQ(ladder_->player(a.id).tier, a.tier) << a.id;

    // Grants are kept per rider until they are marked paid. The last rider must have one too,
    // since the comparison below reads p8's first grant directly.
    auto grants = ladder_->unpaidGrants("p1");
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].place, 1);
    EXPECT_GT(grants[0].coins, ladder_->unpaidGrants("p8")[0].coins);
    // The grant's id alone is not enough, the rider has to match as well. The refused attempt must
    // also leave the grant unpaid, which the count after the restart confirms.
    EXPECT_FALSE(ladder_->markPaid("p2", grants[0].id)) << "another identity's grant";
    Open();  // a restart
    // The fact that the week was closed has to be in the store and not in memory. Otherwise a
    // restart would close the week again and hand out a second set of grants.
    EXPECT_EQ(ladder_->closeWeeks(nextWeek + 120), 0u);
    ASSERT_EQ(ladder_->unpaidGrants("p1").size(), 1u) << "kept until paid";
    EXPECT_TRUE(ladder_->markPaid("p1", grants[0].id));
    EXPECT_FALSE(ladder_->markPaid("p1", grants[0].id)) << "paid once";
    Open();
    EXPECT_TRUE(ladder_->unpaidGrants("p1").empty());

    // Next week p1 races in Silver, in a division of its own tier.
    Race("p1", "p8", RaceResult::Win, nextWeek + 600);
    // The two riders have just raced each other, yet each is listed under the tier it was left in
    // by the reset. The opponent's tier plays no part.
    EXPECT_EQ(ladder_->league("p1", nextWeek + 700).tier, 1);
    EXPECT_EQ(ladder_->league("p8", nextWeek + 700).tier, 0);
}

TEST_P(LadderTest, BoardsRankTheWorldANationAndTheWeekWithTheOwnRowAlways) {
    // Monday noon less eight days is a Sunday, so these 120 races lie outside the current week.
    // The riders alternate between nations 0 and 1, and each one meets "loser" once and wins.
    for (int i = 0; i < 120; ++i) Race("w" + std::to_string(i), "loser", RaceResult::Win, monday_ - 8 * 24 * 3600, i % 2);
    Race("me", "loser", RaceResult::Loss, monday_, 1);
    // The page holds 100 rows, more than either nation has riders (61 each, counting "me" and
    // "loser"), so -1 must mean no nation filter.
    BoardQuery world{BoardKind::Rating, 0, 0, -1, false, "me", monday_, 100};
    BoardPage page = ladder_->board(world);
    EXPECT_EQ(page.rows.size(), 100u);
    ASSERT_TRUE(page.own) << "shown even far below the top hundred";
    // The 120 winners all stand at the start rating or above and "me" has lost its only race, so
    // the own row falls outside the page. It has to be ranked separately and not looked up among
    // the rows.
    EXPECT_GT(page.own->rank, 100u);
    EXPECT_EQ(page.own->value, ladder_->player("me").rating);

    // A copy of the world query with a single field changed. Only "me" and "loser" raced on
    // monday_, so two rows remain of more than a hundred.
    BoardQuery week = world;
    week.thisWeek = true;
    page = ladder_->board(week);
    ASSERT_EQ(page.rows.size(), 2u) << "only this week's racers";
    // Copied from the world query and not from the weekly one, so that the nation is the only
    // filter at work.
    BoardQuery nation = world;
    nation.nation = 1;
    page = ladder_->board(nation);
    for (const auto& r : page.rows) EXPECT_EQ(r.nation, 1) << r.userId;

    // The 1 is the same figure that Race() stores with every race. On a board of times a lower
    // value is better, so the order is the reverse of the rating board.
    BoardQuery times{BoardKind::Time, 1, 0, -1, false, "me", monday_, 100};
    page = ladder_->board(times);
    ASSERT_FALSE(page.rows.empty());
    EXPECT_LE(page.rows.front().value, page.rows.back().value) << "fastest first";
    ASSERT_TRUE(page.own);
    // This was race number 121, and 121 % 7 is 2, so the time is 22 seconds. The value has to be
    // the rider's own time, although the race was lost.
    EXPECT_DOUBLE_EQ(page.own->value, 20.0 + 121 % 7);
}

// A writer records races as fast as it can and reports each once committed; killed at random
// moments, it leaves a database that opens with every reported race.
TEST(LadderDatabase, AKillDuringAStreamOfResultsKeepsEveryAcknowledgedOne) {
    rl::test::TempFolder folder;
    const std::string path = (folder.path() / "server.db").string();
    // The number of races in the database when a round begins. Ids run from r0 without gaps, so it
    // is also the number of the next race to write.
    std::uint32_t acknowledged = 0;
    for (int round = 0; round < 4; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // No database is open in the parent at this point, as the last round's handle ended with
        // its scope. An SQLite connection must not be carried across a fork, so the child opens
        // its own.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // The child leaves only through _exit: returning or failing an ASSERT would run the
            // rest of the test program a second time in the copy. The codes 3, 4 and 5 tell which
            // step failed and show up in the parent's message.
            std::string error;
            auto db = Database::Open(path, error);
            if (!db) ::_exit(3);
            SqliteLadder ladder(*db);
            // Goes on from the count the parent found. Starting at 0 again would repeat a race id,
            // which record() refuses, and the child would stop with code 4.
            for (std::uint32_t i = acknowledged;; ++i) {
                const RefereedRace race{"r" + std::to_string(i), {"a" + std::to_string(i % 50), "A", 0, 0, 20.0},
                                        {"b" + std::to_string(i % 40), "B", 0, 0, 21.0}, RaceResult::Win, 1, 1798545600};
                if (!ladder.record(race)) ::_exit(4);
                // Sent only after record() has returned, so the number stands for races already
                // committed. For r0 it is 1.
                const std::uint32_t n = i + 1;
                if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(5);
            }
        }
        ::close(fds[1]);
        // Starts at the count already known, so a round in which nothing could be read still
        // compares with a true figure.
        std::uint32_t n = acknowledged;
        // Reads 40, 69, 98 and 127 reports in the four rounds, so the kill lands at a different
        // point of the stream each time.
        for (int reads = 0; reads < 40 + 29 * round && ::read(fds[0], &n, sizeof n) == sizeof n; ++reads) {
        }
        ::kill(child, SIGKILL);
        // Takes in the reports that were written before the kill but not yet read. The loop ends
        // because the child is dead and the parent has closed its own writing end; with that end
        // open, read would block for good.
        while (::read(fds[0], &n, sizeof n) == sizeof n) {
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Death by a signal is the expected end. A child that exited by itself had an error, and
        // its code is printed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
        std::string error;
        auto db = Database::Open(path, error);
        ASSERT_TRUE(db) << error;
        // Cuts the "r" off each id to get the highest race number, or -1 for an empty table. With
        // ids from r0 to r40 there are 41 rows and a maximum of 40; a gap would break that
        // equation.
        auto& count = db->statement("SELECT count(*), coalesce(max(CAST(substr(race_id, 2) AS INTEGER)), -1) FROM races");
        ASSERT_TRUE(count.step());
        // The table may hold more than was reported, since the kill can fall between a commit and
        // its report. It must never hold less.
        EXPECT_GE(count.integer(0), n) << "round " << round;
        EXPECT_EQ(count.integer(0), count.integer(1) + 1) << "no race lost before a later one";
        // Ratings and league rows were written with the races, or not at all.
        auto& played = db->statement("SELECT coalesce(sum(races), 0) FROM players");
        ASSERT_TRUE(played.step());
        // Every race here is a win, so it adds one to the count of both riders: 41 races give 82.
        // Any other sum means a race was stored without its players, or the reverse.
        EXPECT_EQ(played.integer(0), 2 * count.integer(0));
        acknowledged = static_cast<std::uint32_t>(count.integer(0));
    }
}

// Quick match through the core: two clients of protocol 4 queue, land in one room with the
// server's distance and stake, race, and both hear their new rating.
class QuickMatch : public test::CoreFixture {
protected:
    // Sets the core on a real SQLite ladder and a fixed wall clock, so the league week does not
    // depend on the day the test runs. The config takes bare pointers, hence the fixture keeps the
    // objects itself.
    void SetUp() override {
        std::string error;
        db_ = Database::Open((folder_.path() / "server.db").string(), error);
        ASSERT_TRUE(db_) << error;
        ladder_ = std::make_unique<SqliteLadder>(*db_);
        direct_ = std::make_unique<DirectLadder>(*ladder_);
        ServerConfig config;
        config.ladder = direct_.get();
        config.wallClock = [] { return std::int64_t{1798545600}; };
        Start(config);
    }
    // The name goes into the JSON as it is, without escaping, so it must hold no quotes or
    // backslashes.
    static std::string Snapshot(const std::string& name) {
        return R"({"playerName":")" + name + R"(","nationIndex":2,"xeIndex":0})";
    }
    static std::string Result(double time) {
        return R"({"speed":150,"time":)" + std::to_string(time) + R"(,"RacePoint":120})";
    }
    // Both snapshots, readiness, the start and the fight, then the race's 25 seconds, the way the
    // two games send them.
    void Fight(ConnId masterConn, ConnId other) {
        // The master also writes a distance and a stake of 0, as its game does. In a quick match
        // these must not replace the values the server chose, which the first test checks.
        Write(masterConn, {{"Master_NetworkPackageData", Snapshot("Ann")}, {"DistanceIndex", 0}, {"Bets", 0}});
        Write(other, {{"Oc_NetworkPackageData", Snapshot("Bob")}, {"InRoom_IsOcReady", true}});
        Call(masterConn, "ReceiveStartMatchSignal");
        Write(other, {{"InGame_IsOcReady", true}});
        Call(masterConn, "OnReceiveFightSignal");
        Advance(25);
    }
    // Both riders report after the 25 seconds, each with its own time. The lower time wins, and
    // equal times make a tie.
    void RaceIn(ConnId masterConn, ConnId other, double masterTime, double otherTime) {
        Fight(masterConn, other);
        Call(masterConn, "OnReceivedDoneSignal", RpcTarget::Others, {Result(masterTime)});
        Call(other, "OnReceivedDoneSignal", RpcTarget::Others, {Result(otherTime)});
    }
    rl::test::TempFolder folder_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<SqliteLadder> ladder_;
    std::unique_ptr<DirectLadder> direct_;
};

TEST_F(QuickMatch, TwoQueuedPlayersRaceInOneRoomAndBothRatingsMove) {
    const ConnId ann = Connect("ann"), bob = Connect("bob");
    // The balances differ on purpose: 5000 and 900. A quarter of the lower one is 225, brought
    // down to whole hundreds, which gives the stake of 200 expected below.
    Send(ann, proto::QueueQuickMatch{5000, "Ann", 2});
    Send(bob, proto::QueueQuickMatch{900, "Bob", 2});
    EXPECT_TRUE(Last<proto::QuickMatchStatus>(ann).queued);
    Advance(0.5);
    const auto annRoom = Last<proto::RoomJoined>(ann), bobRoom = Last<proto::RoomJoined>(bob);
    ASSERT_FALSE(annRoom.name.empty());
    EXPECT_EQ(annRoom.name, bobRoom.name);
    EXPECT_TRUE(annRoom.created) << "the one who waited longer is the master";
    EXPECT_FALSE(annRoom.visible);
    const ConnId masterConn = annRoom.created ? ann : bob, other = masterConn == ann ? bob : ann;
    // Starts at -1 so that a property missing from the room fails the checks, where 0 could pass
    // for a real distance.
    std::int32_t distance = -1, stake = -1;
    for (const auto& p : bobRoom.properties) {
        if (p.key == "DistanceIndex") distance = std::get<std::int32_t>(p.value);
        if (p.key == "Bets") stake = std::get<std::int32_t>(p.value);
    }
    ASSERT_GE(distance, 0);
    EXPECT_EQ(stake, 200) << "a quarter of the lower balance, in hundreds";
    // Drops the messages so far, so that what is read after the race can only come from the race.
    Clear();

    RaceIn(masterConn, other, 20.0, 21.0);
    const auto won = Last<proto::RatingChanged>(masterConn), lost = Last<proto::RatingChanged>(other);
    EXPECT_EQ(won.outcome, proto::RaceOutcome::Win);
    EXPECT_EQ(won.ratingBefore, kStartRating);
    EXPECT_GT(won.ratingAfter, won.ratingBefore);
    EXPECT_LT(lost.ratingAfter, lost.ratingBefore);
    bool pinned = false;
    // Each distance the opponent hears overwrites the flag, so the last one decides. Having heard
    // none fails as well, because the flag starts as false.
    for (const auto& change : Got<proto::PropertiesChanged>(other))
        for (const auto& p : change.changes)
            if (p.key == "DistanceIndex") pinned = std::get<std::int32_t>(p.value) == distance;
    EXPECT_TRUE(pinned) << "the master's own distance does not replace the server's";

    // The board knows them both, and a tie in the next race changes nothing.
    Send(other, proto::GetBoard{proto::BoardKind::Rating, 0, 0, -1, false});
    const auto board = Last<proto::Board>(other);
    ASSERT_EQ(board.rows.size(), 2u);
    EXPECT_EQ(board.rows[0].userId, masterConn == ann ? "ann" : "bob");
    EXPECT_TRUE(board.hasOwn);
    EXPECT_EQ(board.own.rank, 2u);
    // The master takes back the opponent's ready flag before the second race, and Fight() then
    // sets it again.
    Write(masterConn, {{"InRoom_IsOcReady", false}});
    Clear();
    RaceIn(masterConn, other, 20.5, 20.5);
    EXPECT_EQ(Last<proto::RatingChanged>(masterConn).outcome, proto::RaceOutcome::Tie);
    EXPECT_EQ(Last<proto::RatingChanged>(masterConn).ratingAfter, won.ratingAfter);
}

TEST_F(QuickMatch, AFarRatingWaitsForTheWindowAndLeavingTheRaceLosesIt) {
    // "far" is 300 points above everyone: it needs a window of 300, ten seconds of waiting.
    db_->exec("INSERT INTO players(user_id, rating) VALUES ('far', 1800)");
    // The inserted rider is known before it connects, so the queue has to use the stored 1800 and
    // not the start rating.
    const ConnId far = Connect("far");
    Send(far, proto::QueueQuickMatch{1000, "Far", 0});
    Advance(1);
    const ConnId near = Connect("near");
    Send(near, proto::QueueQuickMatch{1000, "Near", 0});
    // "far" has now waited 6 s, and 50 + 25 * 6 = 200 does not cover the 300 points.
    Advance(5);
    EXPECT_TRUE(Got<proto::RoomJoined>(far).empty()) << "too far apart yet";
    // Now 11 s: 50 + 275 = 325, and the two fit.
    Advance(5);
    ASSERT_EQ(Got<proto::RoomJoined>(far).size(), 1u) << "matched once the window reached it";
    Clear();
    // "far" queued first and is therefore the master, so it writes the master's keys and gives the
    // signals.
    Write(far, {{"Master_NetworkPackageData", Snapshot("Far")}});
    Write(near, {{"Oc_NetworkPackageData", Snapshot("Near")}, {"InRoom_IsOcReady", true}});
    Call(far, "ReceiveStartMatchSignal");
    Write(near, {{"InGame_IsOcReady", true}});
    Call(far, "OnReceiveFightSignal");
    // The fight has begun and nobody has finished, so leaving counts as a loss. The opponent gets
    // its win without reporting a time.
    Send(far, proto::LeaveRoom{});
    EXPECT_EQ(Last<proto::RatingChanged>(near).outcome, proto::RaceOutcome::Win);
    EXPECT_LT(ladder_->player("far").rating, 1800);
}

TEST_F(QuickMatch, OlderClientsKeepPlayingWithoutRankedFeatures) {
    // Connects with protocol 3. The refusal of the queue request must not end the connection,
    // which the room created right after it proves.
    const ConnId old = Connect("old", "", 3);
    Send(old, proto::QueueQuickMatch{100, "Old", 0});
    EXPECT_EQ(LastDenied(old), Cause::UnexpectedKind);
    Send(old, proto::CreateRoom{"classic", true, 2});
    EXPECT_TRUE(Last<proto::RoomJoined>(old).created);
    const ConnId fresh = Connect("fresh");
    Send(fresh, proto::LeaveQuickMatch{});
    EXPECT_EQ(Last<proto::QuickMatchStatus>(fresh).cause, Cause::NotFound);
    Send(fresh, proto::GrantPaid{"not-a-grant"});
    EXPECT_EQ(LastDenied(fresh), Cause::NotFound);
}

}  // namespace
}  // namespace rl::server

namespace rl::server {
namespace {

// A rider whose time runs out never reports: once the game's countdown and the referee's
// lateness have passed, the one who finished wins, race after race.
TEST_F(QuickMatch, ARiderWhoNeverFinishesLosesOnceItsTimeIsUp) {
    const ConnId ann = Connect("ann"), bob = Connect("bob");
    Send(ann, proto::QueueQuickMatch{1000, "Ann", 0});
    Send(bob, proto::QueueQuickMatch{1000, "Bob", 0});
    Advance(0.5);
    // Two rounds, because a result settled by waiting must leave the room fit for another race.
    // Ann queued first and is the master in both.
    for (int race = 1; race <= 2; ++race) {
        Clear();
        Write(ann, {{"InRoom_IsOcReady", false}});
        Fight(ann, bob);
        Call(ann, "OnReceivedDoneSignal", RpcTarget::Others, {Result(20)});
        Advance(10);
        EXPECT_TRUE(Got<proto::RatingChanged>(ann).empty()) << "race " << race << ": bob still has time";
        // Moves on in single seconds to 18 s after ann's finish. Exactly one rating message has to
        // come out of it, so the race must not be settled again on a later step.
        for (int i = 0; i < 8; ++i) Advance(1);
        ASSERT_EQ(Got<proto::RatingChanged>(ann).size(), 1u) << "race " << race;
        EXPECT_EQ(Last<proto::RatingChanged>(ann).outcome, proto::RaceOutcome::Win);
        EXPECT_EQ(Last<proto::RatingChanged>(bob).outcome, proto::RaceOutcome::Loss);
    }
    // The master runs out of time this round and is back in the room before the server's wait
    // is over: the opponent who finished wins all the same.
    Clear();
    Write(ann, {{"InRoom_IsOcReady", false}});
    Fight(ann, bob);
    Call(bob, "OnReceivedDoneSignal", RpcTarget::Others, {Result(20)});
    Advance(11);
    // A new snapshot from the master shows it is back in the room. This has to settle the open
    // race for bob and not discard it, and the result is expected at once, with no further
    // waiting.
    Write(ann, {{"Master_NetworkPackageData", Snapshot("Ann")}});
    EXPECT_EQ(Last<proto::RatingChanged>(bob).outcome, proto::RaceOutcome::Win);
    EXPECT_EQ(Last<proto::RatingChanged>(ann).outcome, proto::RaceOutcome::Loss);

    // Leaving after one's own finish, with the other still on the strip, is no forfeit.
    Clear();
    Write(ann, {{"InRoom_IsOcReady", false}});
    Fight(ann, bob);
    Call(bob, "OnReceivedDoneSignal", RpcTarget::Others, {Result(20)});
    // The finish was reported before the leave, so it stands. Compare the earlier test, where
    // leaving without a time loses the race.
    Send(bob, proto::LeaveRoom{});
    EXPECT_EQ(Last<proto::RatingChanged>(bob).outcome, proto::RaceOutcome::Win);
}

}  // namespace
}  // namespace rl::server

// The ranked ladder's costs: the quick-match queue with 10,000 players waiting, the weekly
// reset of 100,000 players, and refereed results written per second, in the server's SQLite
// database (a file in the temporary folder, WAL mode as the server runs it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "Process.h"
#include "server/Database.h"
#include "server/League.h"
#include "server/Matchmaker.h"
#include "server/RedisLadder.h"
#include "server/SqliteLadder.h"

namespace {

using namespace rl::server;

std::string TempDb(const std::string& name) {
    const auto path = std::filesystem::temp_directory_path() / ("revline-bench-" + std::to_string(::getpid()) + "-" + name);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    return path.string();
}

void RemoveDb(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// 10,000 players queued, ratings spread like a ladder's (1500 +- 300); every quarter second the
// queue is paired and as many newcomers arrive as left, so it stays at 10,000.
void BM_Matchmaker10kQueued(benchmark::State& state) {
    std::mt19937 random(7);
    std::normal_distribution<double> ratings(1500, 300);
    Matchmaker queue;
    ConnId next = 1;
    double now = 0;
    auto arrive = [&] {
        queue.add({next++, "", static_cast<std::int32_t>(std::clamp(ratings(random), 100.0, 3500.0)), 1000, now});
    };
    while (queue.size() < 10000) arrive();
    std::vector<double> waits, gaps;
    std::size_t pairs = 0;
    for (auto _ : state) {
        now += 0.25;
        const auto matched = queue.match(now);
        pairs += matched.size();
        for (const auto& p : matched) {
            waits.push_back(now - p.a.since), waits.push_back(now - p.b.since);
            gaps.push_back(std::abs(p.a.rating - p.b.rating));
        }
        state.PauseTiming();
        while (queue.size() < 10000) arrive();
        state.ResumeTiming();
    }
    state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
    state.counters["wait_p50_s"] = Percentile(waits, 0.5);
    state.counters["wait_p99_s"] = Percentile(waits, 0.99);
    state.counters["gap_p50"] = Percentile(gaps, 0.5);
    state.counters["pairs/pass"] = state.iterations() ? static_cast<double>(pairs) / static_cast<double>(state.iterations()) : 0;
}
BENCHMARK(BM_Matchmaker10kQueued)->Unit(benchmark::kMillisecond);

// The waits a player sees: 10,000 players arriving at `range` a second (ratings as above), the
// queue paired every quarter second until all are matched. One iteration is the whole run.
void BM_Matchmaker10kArrivals(benchmark::State& state) {
    const double perSecond = static_cast<double>(state.range(0));
    std::vector<double> waits, gaps;
    double simulated = 0;
    for (auto _ : state) {
        std::mt19937 random(11);
        std::normal_distribution<double> ratings(1500, 300);
        Matchmaker queue;
        waits.clear(), gaps.clear();
        ConnId next = 1;
        double now = 0;
        while (next <= 10000 || queue.size() > 1) {
            now += 0.25;
            for (; next <= 10000 && static_cast<double>(next) <= now * perSecond; ++next)
                queue.add({next, "", static_cast<std::int32_t>(std::clamp(ratings(random), 100.0, 3500.0)), 1000, now});
            for (const auto& p : queue.match(now)) {
                waits.push_back(now - p.a.since), waits.push_back(now - p.b.since);
                gaps.push_back(std::abs(p.a.rating - p.b.rating));
            }
        }
        simulated = now;
    }
    state.counters["simulated_s"] = simulated;
    state.counters["pairs"] = static_cast<double>(gaps.size());
    state.counters["wait_p50_s"] = Percentile(waits, 0.5);
    state.counters["wait_p99_s"] = Percentile(waits, 0.99);
    state.counters["gap_p50"] = Percentile(gaps, 0.5);
    state.counters["gap_p99"] = Percentile(gaps, 0.99);
}
BENCHMARK(BM_Matchmaker10kArrivals)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A week of 100,000 players in divisions of 30 (written straight into the tables, as that many
// races would leave them), closed at once: places, tiers and a grant each.
void BM_WeeklyResetSqlite(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const std::int64_t week = rl::server::league::WeekOf(1798545600);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = TempDb("reset.db");
        std::string error;
        auto db = Database::Open(path, error);
        if (!db) {
            state.SkipWithError(error.c_str());
            return;
        }
        db->transaction([&] {
            std::mt19937 random(3);
            auto& player = db->statement("INSERT INTO players(user_id, rating, tier) VALUES (?1, 1500, ?2)");
            auto& row = db->statement("INSERT INTO league(week, user_id, tier, division, points, races) VALUES (?1, ?2, ?3, ?4, ?5, 5)");
            for (int i = 0; i < players; ++i) {
                const std::string id = "player-" + std::to_string(i);
                const std::int64_t tier = i % 5, number = i / 5 / 30 + 1;
                player.reset().bind(1, id).bind(2, tier).run();
                row.reset().bind(1, week).bind(2, id).bind(3, tier).bind(4, number).bind(5, std::int64_t(random() % 100)).run();
            }
            return db->exec("INSERT INTO divisions(week, tier, division, size) "
                            "SELECT week, tier, division, count(*) FROM league GROUP BY week, tier, division");
        });
        const std::string open = "INSERT OR REPLACE INTO ladder_state(key, value) VALUES ('open_week', " + std::to_string(week) + ")";
        db->exec(open.c_str());
        SqliteLadder ladder(*db);
        state.ResumeTiming();
        const std::size_t closed = ladder.closeWeeks(rl::server::league::WeekStart(week + 1) + 60);
        state.PauseTiming();
        if (closed != 1) state.SkipWithError("the week did not close");
        auto& grants = db->statement("SELECT count(*) FROM grants");
        grants.step();
        state.counters["grants"] = static_cast<double>(grants.integer(0));
        db.reset();
        RemoveDb(path);
        state.ResumeTiming();
    }
    state.counters["players"] = players;
}
BENCHMARK(BM_WeeklyResetSqlite)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Refereed results one after the other, each its own transaction as the server writes them:
// the rate at which results are acknowledged.
void BM_ResultWritesSqlite(benchmark::State& state) {
    const std::string path = TempDb("results.db");
    std::string error;
    auto db = Database::Open(path, error);
    if (!db) {
        state.SkipWithError(error.c_str());
        return;
    }
    SqliteLadder ladder(*db);
    std::mt19937 random(5);
    std::uint64_t n = 0;
    for (auto _ : state) {
        const auto a = random() % 20000, b = (a + 1 + random() % 19999) % 20000;
        RefereedRace race{"race-" + std::to_string(n++), {"p" + std::to_string(a), "A", 0, 0, 20.0 + (random() % 100) / 10.0},
                          {"p" + std::to_string(b), "B", 1, 0, 21.0}, RaceResult::Win, static_cast<std::int32_t>(random() % 4),
                          1798545600};
        if (!ladder.record(race)) state.SkipWithError("a result was not written");
    }
    state.counters["results/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    db.reset();
    RemoveDb(path);
}
BENCHMARK(BM_ResultWritesSqlite)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// redis-server on a free loopback port, without persistence, for the Redis figures.
struct RedisServer {
    std::uint16_t port = rl::bench::FreeTcpPort();
    std::string dir = TempDb("redis");
    std::unique_ptr<rl::bench::Process> process;
    RedisServer() {
        std::filesystem::create_directories(dir);
        process = std::make_unique<rl::bench::Process>(std::vector<std::string>{
            "redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
            "--dir", dir});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~RedisServer() {
        process.reset();
        std::filesystem::remove_all(dir);
    }
};

RefereedRace RaceBetween(std::uint64_t n, const std::string& a, const std::string& b, std::mt19937& random, std::int64_t at) {
    return RefereedRace{"race-" + std::to_string(n), {a, "A", static_cast<std::int32_t>(random() % 50), 0, 20.0 + (random() % 100) / 10.0},
                        {b, "B", static_cast<std::int32_t>(random() % 50), 0, 21.0}, RaceResult::Win,
                        static_cast<std::int32_t>(random() % 4), at};
}

// The same week of 100,000 players in Redis: made by 50,000 races of two newcomers each, then
// closed at once (places, tiers, a grant each).
void BM_WeeklyResetRedis(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const std::int64_t at = 1798545600;
    for (auto _ : state) {
        state.PauseTiming();
        RedisServer redis;
        RedisLadder ladder("127.0.0.1", redis.port, 0, "bench");
        std::mt19937 random(3);
        for (int i = 0; i < players / 2; ++i)
            if (!ladder.record(RaceBetween(std::uint64_t(i), "a" + std::to_string(i), "b" + std::to_string(i), random, at))) {
                state.SkipWithError("a race was not written");
                return;
            }
        state.ResumeTiming();
        const std::size_t closed = ladder.closeWeeks(rl::server::league::WeekStart(rl::server::league::WeekOf(at) + 1) + 60);
        state.PauseTiming();
        if (closed != 1) state.SkipWithError("the week did not close");
        state.ResumeTiming();
    }
    state.counters["players"] = players;
}
BENCHMARK(BM_WeeklyResetRedis)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Refereed results written to Redis one after the other from one node's connection (each a
// script run, answered before the next): results acknowledged per second.
void BM_ResultWritesRedis(benchmark::State& state) {
    RedisServer redis;
    RedisLadder ladder("127.0.0.1", redis.port, 0, "bench");
    std::mt19937 random(5);
    std::uint64_t n = 0;
    for (auto _ : state) {
        const auto a = random() % 20000, b = (a + 1 + random() % 19999) % 20000;
        if (!ladder.record(RaceBetween(n++, "p" + std::to_string(a), "p" + std::to_string(b), random, 1798545600)))
            state.SkipWithError("a result was not written");
    }
    state.counters["results/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResultWritesRedis)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

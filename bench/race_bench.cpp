// Speed of a whole offline race: two riders over 402 m on a real track, headless, from the
// race screen's set-up through the countdown to both finishes.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/LocalRace.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace {

void BM_BattleRace402(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "revline-race-bench";
    std::filesystem::create_directories(folder);
    rl::SetDataFolderOverride(folder);
    rl::Log::SetQuiet(true);
    rl::LocalRaceRun run;
    run.setup.bike = 1;
    run.setup.missionIndex = 1;  // 402 m, Easy
    run.setup.trackIndex = 0;
    run.setup.daytime = 1;
    double simulated = 0.0;
    int races = 0;
    for (auto _ : state) {
        const rl::LocalRaceOutcome outcome = rl::RunLocalRace(run);
        if (!outcome.ok || !outcome.finished) state.SkipWithError("the race did not finish");
        simulated += outcome.simulatedSeconds;
        ++races;
    }
    rl::Log::SetQuiet(false);
    rl::SetDataFolderOverride({});
    std::filesystem::remove_all(folder);
    // Game seconds run per wall second: how many times faster than real time.
    state.counters["simulated_s"] = benchmark::Counter(simulated / races);
    state.counters["x_real_time"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BattleRace402)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

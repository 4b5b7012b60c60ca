// Cost of the race screen's interface per frame: laying it out (done at the start of the
// frame and again before drawing) and building its draw list, on the real race scene
// mid-race, without GL.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/LocalRace.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"

namespace {

void BM_RaceScreenUi(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "revline-ui-bench";
    std::filesystem::create_directories(folder);
    rl::SetDataFolderOverride(folder);
    rl::Log::SetQuiet(true);
    {
        rl::Scene scene;
        rl::LocalRaceSetup setup;
        setup.trackIndex = 0;
        setup.daytime = 1;
        std::string error;
        if (!rl::PrepareLocalRace(scene, setup, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int i = 0; i < 120; ++i) scene.Tick(1.f / 60.f);
        rl::UiSystem& ui = scene.System<rl::UiSystem>();
        rl::UiDrawList list;
        for (auto _ : state) {
            ui.UpdateLayout();
            ui.BuildDrawList(list);
            benchmark::DoNotOptimize(list.quadCount());
        }
        state.counters["nodes"] = double(ui.stats().nodes);
        state.counters["quads"] = double(list.quadCount());
    }
    rl::Log::SetQuiet(false);
    rl::SetDataFolderOverride({});
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RaceScreenUi)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

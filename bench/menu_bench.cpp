// Cost of a play-menu frame without GL: the scene's frame (logic and the showroom's own
// components) and the interface laid out and turned into its draw list, on the real menu scene
// with the mode selection open.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "frontend/CanvasManager.h"
#include "platform/core/DataFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"

namespace {

void BM_PlayMenuFrame(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "revline-menu-bench";
    std::filesystem::create_directories(folder);
    rl::SetDataFolderOverride(folder);
    rl::Log::SetQuiet(true);
    {
        rl::Scene scene;
        if (!rl::Templates::LoadScene(scene, "main")) {
            state.SkipWithError("the menu scene could not be loaded");
            return;
        }
        for (int i = 0; i < 90; ++i) scene.Tick(1.f / 60.f);  // past the opening delay
        const rl::CanvasManager* canvas = rl::CanvasManager::Instance;
        if (!canvas || canvas->mainState != rl::MainState::PlayState) {
            state.SkipWithError("the play menu did not open");
            return;
        }
        rl::UiSystem& ui = scene.System<rl::UiSystem>();
        rl::UiDrawList list;
        for (auto _ : state) {
            scene.Tick(1.f / 60.f);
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
BENCHMARK(BM_PlayMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

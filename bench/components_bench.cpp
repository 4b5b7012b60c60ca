// Cost of the frame loop: many components' Update in one frame.
#include <benchmark/benchmark.h>

#include "platform/core/Scene.h"

namespace {

class Spinner : public rl::Component {
public:
    float angle = 0.f;
    void Update() override { angle += 90.f * time().deltaTime; }
};

void BM_UpdateComponents(benchmark::State& state) {
    rl::Scene scene;
    scene.setFixedDeltaTime(1.f);  // keep physics steps out of the measurement
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) scene.CreateGameObject("spinner").AddComponent<Spinner>();
    scene.Tick(0.f);  // run every Start first
    for (auto _ : state) scene.Tick(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdateComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

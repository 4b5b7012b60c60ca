// Speed of the drivetrain: one physics step of one bike, and a whole headless quarter mile.
#include <benchmark/benchmark.h>

#include "app/DrivetrainSim.h"
#include "physics/StandardEngineSO.h"
#include "physics/XeController.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace {

constexpr const char* kSport = "Xe Library/Standard Engines/Sport 600";

void BM_OnChayStep(benchmark::State& state) {
    rl::Scene scene;
    rl::Log::SetQuiet(true);  // this bike has no body, on purpose: only the drivetrain is measured
    auto& xe = scene.CreateGameObject("bike").AddComponent<rl::XeController>();
    rl::Log::SetQuiet(false);
    xe.KhoiTaoEngine(rl::StandardEngineSO::Load(kSport)->engineOption());
    int i = 0;
    for (auto _ : state) {
        const bool clutch = (i++ & 255) < 40;  // launches again and again
        xe.OnChay(clutch, true, false, 0.5f, 0.f);
        if (xe.PhanTramRPM >= 0.99f) xe.UpGear();
        if (clutch) xe.CurrentGear = 1;
        benchmark::DoNotOptimize(xe.currentSpeed);
    }
}
BENCHMARK(BM_OnChayStep);

void BM_QuarterMileRun(benchmark::State& state) {
    std::string error;
    rl::DrivetrainRunOptions options;
    options.engine = kSport;
    options.script = *rl::ParseDrivetrainScript(rl::BuiltinDrivetrainScript("launch"), "launch", error);
    options.seconds = 30.0;
    options.keepRows = false;
    options.stopAtDistance = true;
    double simulated = 0.0;
    for (auto _ : state) {
        const rl::DrivetrainRunResult r = rl::RunDrivetrain(options);
        simulated += r.steps * double(options.step);
        benchmark::DoNotOptimize(r.distanceTime);
    }
    // How many seconds of racing one second of computing covers.
    state.counters["x_real_time"] =
        benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuarterMileRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

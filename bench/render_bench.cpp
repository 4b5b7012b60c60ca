// Cost of drawing: building meshes, a texture's mipmap levels, simulating smoke, and whole frames of the demo scene
// (those need a display; under Xvfb they measure Mesa's software renderer).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/render/Image.h"
#include "platform/render/MipLevels.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

namespace {

void BM_BuildSphereMesh(benchmark::State& state) {
    rl::MeshShape shape;
    shape.kind = rl::MeshKind::Sphere;
    shape.segments = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(rl::BuildMesh(shape));
}
BENCHMARK(BM_BuildSphereMesh)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond);

// The levels below a square picture of the given side, sRGB as the 3D textures are: made on
// the CPU once per texture, when it is first drawn.
void BM_MakeMipLevels(benchmark::State& state) {
    const int side = int(state.range(0));
    const rl::Image picture = rl::MakeChecker(side, 8, rl::Vec4(0.9f, 0.2f, 0.1f, 1.f), rl::Vec4(0.1f, 0.3f, 0.8f, 1.f));
    for (auto _ : state) benchmark::DoNotOptimize(rl::MakeMipLevels(picture, true));
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_MakeMipLevels)->Arg(128)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_SimulateSmoke(benchmark::State& state) {
    rl::Scene scene;
    auto& smoke = scene.CreateGameObject("Smoke").AddComponent<rl::ParticleSystem>();
    smoke.maxParticles = int(state.range(0));
    smoke.emissionRate = float(state.range(0));
    smoke.startLifetime = 1.f;
    smoke.gravityModifier = -0.1f;
    smoke.drag = 0.5f;
    for (int i = 0; i < 120; ++i) smoke.Simulate(1.f / 60.f);  // a full cloud
    for (auto _ : state) smoke.Simulate(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * smoke.particleCount());
}
BENCHMARK(BM_SimulateSmoke)->Arg(500)->Unit(benchmark::kMicrosecond);

// One frame of the demo scene: game logic, render submission and presenting.
void BM_DemoFrame(benchmark::State& state) {
    rl::WindowOptions options;
    options.width = int(state.range(0));
    options.height = int(state.range(1));
    options.hidden = true;
    std::string error;
    std::unique_ptr<rl::Window> window = rl::Window::Open(options, &error);
    if (!window) {
        state.SkipWithError(("no display: " + error).c_str());
        return;
    }
    rl::Scene scene;
    if (!rl::Templates::LoadScene(scene, "render-demo")) {
        state.SkipWithError("the render-demo scene is missing");
        return;
    }
    rl::Renderer& renderer = scene.System<rl::Renderer>();
    renderer.Attach(*window);
    renderer.SetShadows(state.range(2) != 0);
    renderer.SetMsaa(state.range(3) != 0);
    scene.RunFrames(3, 1.f / 60.f);  // shaders compiled, targets made
    for (auto _ : state) {
        scene.Tick(1.f / 60.f);
        window->SwapBuffers();
    }
    renderer.Detach();
}
BENCHMARK(BM_DemoFrame)
    ->ArgNames({"width", "height", "shadows", "msaa"})
    ->Args({1280, 720, 1, 1})
    ->Args({1280, 720, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

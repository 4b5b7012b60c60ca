// One physics step with a pile of 200 boxes on the ground: contacts, solver and reporting.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr int kBoxes = 200;
constexpr float kStep = 0.02f;

void BM_PhysicsStepBoxPile(benchmark::State& state) {
    rl::Scene scene;
    rl::PhysicsWorld& world = scene.System<rl::PhysicsWorld>();
    rl::GameObject& ground = scene.CreateGameObject("Ground");
    ground.transform().setPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<rl::BoxCollider>().size = {40.f, 1.f, 40.f};
    // A 5 × 5 column, eight layers high, each layer shifted a little so the pile shifts and collides.
    for (int i = 0; i < kBoxes; ++i) {
        const int layer = i / 25, row = (i / 5) % 5, col = i % 5;
        rl::GameObject& box = scene.CreateGameObject("Box");
        box.transform().setPosition({float(col) * 1.05f + 0.1f * float(layer % 3), 0.5f + float(layer) * 1.05f,
                                     float(row) * 1.05f - 0.1f * float(layer % 2)});
        box.AddComponent<rl::Rigidbody>();
        box.AddComponent<rl::BoxCollider>();
    }
    for (int i = 0; i < 100; ++i) world.FixedStep(kStep);  // let it settle into a pile
    for (auto _ : state) world.FixedStep(kStep);
    state.SetItemsProcessed(state.iterations() * kBoxes);
    state.counters["bodies"] = double(world.bodyCount());
    state.counters["manifolds"] = double(world.bulletWorld().getDispatcher()->getNumManifolds());
}
BENCHMARK(BM_PhysicsStepBoxPile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The race loop's cost per fixed step beside Bullet's own stepping of the same world.
//
// A whole headless battle race (bike 0, 402 m, track 0) runs as `revline sim race` runs it; the
// loop from the riders on the line to the end is timed and divided by its fixed steps. The same
// race is recorded once (every object, and the state our code hands Bullet before each step)
// and replayed into a bare Bullet world: that is Bullet's own cost for the race's physics.
// "bullet_in_race" is Bullet's internal step as timed inside the race itself.
//
//   bench_race_step_bench                     the comparison
//   bench_race_step_bench --record=FILE       writes the recording for bare_bullet_race_replay
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>


#include "BulletRecording.h"
#include "app/LocalRace.h"
#include "app/ScratchDataFolder.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

rl::LocalRaceRun TheRace() {
    rl::LocalRaceRun run;
    run.setup.bike = 0;
    run.setup.missionIndex = 1;  // 402 m, Easy
    run.setup.trackIndex = 0;
    run.setup.daytime = 0;
    run.seed = 1;
    return run;
}

// A data folder of its own for the benchmark's saves, removed at the end (in memory where the
// machine has it: the race's flushes would otherwise time the disk, not the game).
class BenchData {
public:
    BenchData() : folder_("revline-step-bench-") {
        rl::SetDataFolderOverride(folder_.path());
        rl::Log::SetQuiet(true);
    }
    ~BenchData() {
        rl::Log::SetQuiet(false);
        rl::SetDataFolderOverride({});
    }
    bool ok() const { return !folder_.path().empty(); }

private:
    rl::ScratchDataFolder folder_;
};

// What one race's loop cost and how Bullet's internal steps within it added up.
struct LoopTiming {
    double loopSeconds = 0.0;
    double bulletSeconds = 0.0;
    long steps = 0;
    Clock::time_point bulletStart;
    bool finished = false;
};

void BulletPreTick(btDynamicsWorld* world, btScalar) {
    static_cast<LoopTiming*>(world->getWorldUserInfo())->bulletStart = Clock::now();
}
void BulletPostTick(btDynamicsWorld* world, btScalar) {
    auto* t = static_cast<LoopTiming*>(world->getWorldUserInfo());
    t->bulletSeconds += std::chrono::duration<double>(Clock::now() - t->bulletStart).count();
    ++t->steps;
}

LoopTiming TimeRaceLoop() {
    LoopTiming timing;
    Clock::time_point start;
    rl::LocalRaceRun run = TheRace();
    run.loopStarts = [&](rl::Scene& scene) {
        btDiscreteDynamicsWorld& world = scene.System<rl::PhysicsWorld>().bulletWorld();
        world.setInternalTickCallback(BulletPreTick, &timing, true);
        world.setInternalTickCallback(BulletPostTick, &timing, false);
        start = Clock::now();
    };
    run.loopEnded = [&](rl::Scene&) { timing.loopSeconds = std::chrono::duration<double>(Clock::now() - start).count(); };
    const rl::LocalRaceOutcome outcome = rl::RunLocalRace(run);
    timing.finished = outcome.ok && outcome.finished;
    return timing;
}

// The race's Bullet traffic. A change in the world's objects (a body rebuilt, a fall) starts
// the recording again, so it holds the last stretch of steps over one set of objects.
struct Recorder {
    bulletrec::Recording rec;
    int objects = -1;
    long totalSteps = 0;
    std::string error;
};

void RecordPreTick(btDynamicsWorld* world, btScalar step) {
    auto* r = static_cast<Recorder*>(world->getWorldUserInfo());
    auto& w = *static_cast<btDiscreteDynamicsWorld*>(world);
    ++r->totalSteps;
    if (w.getNumCollisionObjects() != r->objects) {
        r->objects = w.getNumCollisionObjects();
        if (!bulletrec::CaptureWorld(w, r->rec, r->error)) r->objects = -2;
        r->rec.step = step;
    }
    if (r->objects >= 0) bulletrec::CaptureStep(w, r->rec);
}

Recorder RecordRace() {
    Recorder recorder;
    rl::LocalRaceRun run = TheRace();
    run.loopStarts = [&](rl::Scene& scene) {
        scene.System<rl::PhysicsWorld>().bulletWorld().setInternalTickCallback(RecordPreTick, &recorder, true);
    };
    if (!rl::RunLocalRace(run).finished && recorder.error.empty()) recorder.error = "the race did not finish";
    return recorder;
}

void BM_RaceLoopBesideBareBullet(benchmark::State& state) {
    BenchData data;
    if (!data.ok()) {
        state.SkipWithError("cannot make a data folder");
        return;
    }
    const Recorder recorder = RecordRace();
    if (!recorder.error.empty() || recorder.rec.steps.empty()) {
        state.SkipWithError(recorder.error.empty() ? "nothing recorded" : recorder.error.c_str());
        return;
    }
    double loop = 0.0, inRace = 0.0, bare = 0.0;
    long raceSteps = 0, bareSteps = 0;
    for (auto _ : state) {
        const LoopTiming t = TimeRaceLoop();
        if (!t.finished) {
            state.SkipWithError("the race did not finish");
            return;
        }
        bulletrec::Replay replay(recorder.rec);
        const Clock::time_point start = Clock::now();
        for (size_t i = 0; i < replay.steps(); ++i) replay.Step(i);
        const double replaySeconds = std::chrono::duration<double>(Clock::now() - start).count();
        loop += t.loopSeconds;
        inRace += t.bulletSeconds;
        raceSteps += t.steps;
        bare += replaySeconds;
        bareSteps += long(replay.steps());
        state.SetIterationTime(t.loopSeconds);
    }
    const double raceUs = 1e6 * loop / double(raceSteps), bareUs = 1e6 * bare / double(bareSteps);
    state.counters["race_loop_us_per_step"] = raceUs;
    state.counters["bare_bullet_us_per_step"] = bareUs;
    state.counters["bullet_in_race_us_per_step"] = 1e6 * inRace / double(raceSteps);
    state.counters["loop_over_bare"] = raceUs / bareUs;
    state.counters["steps"] = double(raceSteps) / double(state.iterations());
    state.counters["steps_replayed"] = double(recorder.rec.steps.size());
    state.counters["objects"] = double(recorder.rec.objects.size());
    state.counters["moving"] = double(recorder.rec.moving.size());
}
BENCHMARK(BM_RaceLoopBesideBareBullet)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--record=", 9) != 0) continue;
        BenchData data;
        if (!data.ok()) {
            std::cerr << "race_step_bench: cannot make a data folder\n";
            return 1;
        }
        const Recorder recorder = RecordRace();
        if (!recorder.error.empty()) {
            std::cerr << "race_step_bench: " << recorder.error << "\n";
            return 1;
        }
        std::ofstream out(argv[i] + 9);
        bulletrec::Write(out, recorder.rec);
        if (!out.flush()) {
            std::cerr << "race_step_bench: cannot write " << (argv[i] + 9) << "\n";
            return 1;
        }
        std::cout << "recorded " << recorder.rec.steps.size() << " of " << recorder.totalSteps << " steps, "
                  << recorder.rec.objects.size() << " objects (" << recorder.rec.moving.size() << " moving) into "
                  << (argv[i] + 9) << "\n";
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Timed routines: waits, chains, restarts and cancellation with their owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace rl {
namespace {

// Starts coroutines on a component and drives them by ticking a scene by hand, so the timing does
// not depend on a real clock. StartRoutine runs a body up to its first co_await; later ticks
// resume it once its wait is over, and the tests read the outcome from a log or from captured
// locals. An awaited child routine finishes before its parent goes on. A routine belongs to its
// component: destroying or deactivating the owner, or the object above it, drops the routine.
class Host : public Component {};

class Routines : public ::testing::Test {
protected:
    Host& MakeHost(const std::string& name = "host") { return scene.CreateGameObject(name).AddComponent<Host>(); }
    // Runs frames of 0.125 s (exact in binary) until the predicate holds; returns the frame number (or -1).
    long long FrameWhen(const std::function<bool()>& done, int maxFrames = 200) {
        for (int i = 0; i < maxFrames; ++i) {
            scene.Tick(0.125f);
            if (done()) return scene.time().frameCount;
        }
        return -1;
    }
    Scene scene;
};

// The tag is taken by value so that the coroutine frame holds its own copy; a reference to the
// caller's temporary would dangle after the first wait. The log is a reference and has to outlive
// the routine.
Routine Mark(std::vector<std::string>& log, std::string tag, float seconds) {
    log.push_back(tag + " start");
    co_await WaitForSeconds{seconds};
    log.push_back(tag + " end");
}

// Four ticks of 0.125 s make exactly 0.5 s, hence frame 4.
TEST_F(Routines, WaitsRunTheFirstStretchAtOnceThenResumeOnTime) {
    std::vector<std::string> log;
    Host& h = MakeHost();
    h.StartRoutine(Mark(log, "a", 0.5f));
    EXPECT_EQ(log, (std::vector<std::string>{"a start"}));
    // Started at time 0: resumes in the first frame whose time reaches 0.5 s.
    EXPECT_EQ(FrameWhen([&] { return log.size() == 2; }), 4);
}

TEST_F(Routines, NextFrameNeverResumesInTheSameFrame) {
    int stage = 0;
    Host& h = MakeHost();
    // The captures live in the lambda object, not in the coroutine frame, so the lambda is a named
    // local that outlives each resumption.
    auto body = [&]() -> Routine {
        stage = 1;
        co_await NextFrame{};
        stage = 2;
        // Even a zero wait gives up the rest of the frame: stage is still 2 after the first tick
        // and becomes 3 in the second.
        co_await WaitForSeconds{0.f};
        stage = 3;
    };
    h.StartRoutine(body());
    EXPECT_EQ(stage, 1);
    scene.Tick(0.125f);
    EXPECT_EQ(stage, 2);
    scene.Tick(0.125f);
    EXPECT_EQ(stage, 3);
}

Routine Chain(std::vector<std::string>& log) {
    co_await Mark(log, "first", 0.2f);
    co_await Mark(log, "second", 0.2f);
    log.push_back("chain done");
}

TEST_F(Routines, ChainsRunChildRoutinesInOrder) {
    std::vector<std::string> log;
    MakeHost().StartRoutine(Chain(log));
    // Two entries from each Mark and one from Chain make 5. The 0.2 s wait is no multiple of the
    // frame, so the first one ends at 0.25 s.
    FrameWhen([&] { return log.size() == 5; });
    EXPECT_EQ(log, (std::vector<std::string>{"first start", "first end", "second start", "second end", "chain done"}));
}

TEST_F(Routines, SelfRestartingRoutineKeepsTicking) {
    int ticks = 0;
    Host& h = MakeHost();
    // A std::function with a spelled-out type, because the body names loop itself, which an auto
    // variable does not allow in its own initializer.
    std::function<Routine()> loop = [&]() -> Routine {
        co_await WaitForSeconds{0.25f};
        ++ticks;
        h.StartRoutine(loop());
    };
    h.StartRoutine(loop());
    scene.RunFrames(8, 0.125f);  // one second
    EXPECT_EQ(ticks, 4);
    // The fourth tick has started a fifth routine, which is still waiting; the finished ones are
    // gone from the count.
    EXPECT_EQ(scene.routines().count(), 1);
}

TEST_F(Routines, InvokeAndInvokeRepeating) {
    int once = 0, repeated = 0;
    Host& h = MakeHost();
    h.Invoke(0.25f, [&] { ++once; });
    h.InvokeRepeating(0.f, 0.25f, [&] { ++repeated; });
    scene.RunFrames(8, 0.125f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 1 + 4);  // at once, then every 0.25 s for 1 s
}

struct CancelCase {
    const char* name;
    std::function<void(Scene&, Host&)> cancel;
};

class RoutineCancel : public Routines, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(RoutineCancel, RoutineStopsWithItsOwner) {
    GameObject& parent = scene.CreateGameObject("parent");
    Host& h = scene.CreateGameObject("host", &parent.transform()).AddComponent<Host>();
    bool fired = false;
    // One tick leaves this pending at 0.125 s. The eight frames after the cancel reach 1.125 s,
    // well past 0.3 s, so a surviving routine would have fired.
    h.Invoke(0.3f, [&] { fired = true; });
    scene.Tick(0.125f);
    GetParam().cancel(scene, h);
    scene.RunFrames(8, 0.125f);
    EXPECT_FALSE(fired);
    EXPECT_EQ(scene.routines().count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, RoutineCancel,
    ::testing::Values(CancelCase{"destroyed", [](Scene&, Host& h) { Destroy(h.gameObject()); }},
                      CancelCase{"parent_destroyed",
                                 [](Scene&, Host& h) { Destroy(h.transform().parent()->gameObject()); }},
                      CancelCase{"deactivated", [](Scene&, Host& h) { h.gameObject().SetActive(false); }},
                      CancelCase{"parent_deactivated",
                                 [](Scene&, Host& h) { h.transform().parent()->gameObject().SetActive(false); }},
                      CancelCase{"component_destroyed", [](Scene&, Host& h) { Destroy(h); }},
                      CancelCase{"stopped", [](Scene&, Host& h) { h.StopAllRoutines(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, RoutineMayStopItselfOrDeactivateItsObject) {
    Host& h = MakeHost();
    int after = 0;
    auto body = [&]() -> Routine {
        co_await WaitForSeconds{0.1f};
        h.gameObject().SetActive(false);  // cancels this very routine
        ++after;                          // this stretch still finishes
        // The routine suspends here and is not resumed. Without the cancel it would go on within
        // the five frames, which last 0.625 s, and after would be 2.
        co_await WaitForSeconds{0.1f};
        ++after;
    };
    h.StartRoutine(body());
    scene.RunFrames(5, 0.125f);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(scene.routines().count(), 0);
}

TEST_F(Routines, InactiveObjectCannotStartOne) {
    Host& h = MakeHost();
    h.gameObject().SetActive(false);
    // A return of 0 means that no routine was started.
    EXPECT_EQ(h.Invoke(0.1f, [] {}), 0u);
}

}  // namespace
}  // namespace rl

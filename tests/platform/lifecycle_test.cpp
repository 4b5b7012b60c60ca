// The frame loop's order of hooks, creation and destruction inside updates, activation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneInstance.h"

namespace rl {
namespace {

using Journal = std::vector<std::string>;

// Writes every hook it receives into a journal; optional actions run inside Update.
class Probe : public Component {
public:
    explicit Probe(Journal& journal) : journal_(journal) {}
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onStart;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { journal_.push_back(name() + "." + hook); }
    Journal& journal_;
};

class Lifecycle : public ::testing::Test {
protected:
    Probe& MakeProbe(const std::string& name, Transform* parent = nullptr) {
        return scene.CreateGameObject(name, parent).AddComponent<Probe>(journal);
    }
    // The journal entries of one object, in order.
    Journal Of(const std::string& name) const {
        Journal out;
        for (const auto& e : journal)
            if (e.rfind(name + ".", 0) == 0) out.push_back(e.substr(name.size() + 1));
        return out;
    }
    Journal journal;  // outlives the scene, whose objects still write into it as they go
    Scene scene;
};

TEST_F(Lifecycle, FirstFrameRunsHooksInEngineOrder) {
    MakeProbe("a");
    EXPECT_EQ(Of("a"), (Journal{"Awake", "OnEnable"}));  // at once, when added
    scene.Tick(0.02f);                                   // exactly one fixed step
    EXPECT_EQ(Of("a"), (Journal{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(Lifecycle, FixedStepsFollowGameTime) {
    Probe& p = MakeProbe("a");
    (void)p;
    scene.RunFrames(60, 1.f / 60.f);  // one second of 60 frames at a 0.02 s physics step
    int fixed = 0, updates = 0;
    for (const auto& e : Of("a")) {
        fixed += e == "FixedUpdate";
        updates += e == "Update";
    }
    EXPECT_EQ(updates, 60);
    EXPECT_EQ(fixed, 50);
    EXPECT_NEAR(scene.time().time, 1.0, 1e-6);
}

TEST_F(Lifecycle, AFrameRunsNoMoreFixedStepsThanItsBoundAndDropsTheRest) {
    MakeProbe("a");
    scene.setFixedDeltaTime(1e-6f);  // a quarter of a million steps would be owed by this frame
    scene.Tick(0.25f);
    scene.Tick(0.f);  // the dropped time is not owed to the next frame either
    int fixed = 0;
    for (const auto& e : Of("a")) fixed += e == "FixedUpdate";
    EXPECT_EQ(fixed, scene.time().maximumFixedStepsPerFrame);
    EXPECT_NEAR(scene.time().fixedTime, scene.time().time, 1e-9);
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
    Probe& spawner = MakeProbe("spawner");
    spawner.onUpdate = [this](Probe& self) {
        if (scene.time().frameCount == 1) MakeProbe("child");
        (void)self;
    };
    scene.Tick(1.f / 60.f);
    EXPECT_EQ(Of("child"), (Journal{"Awake", "OnEnable"}));  // no Update in the frame it was made
    scene.Tick(1.f / 60.f);
    const Journal child = Of("child");
    ASSERT_GE(child.size(), 4u);
    EXPECT_EQ(child[2], "Start");
    EXPECT_EQ(child[3], "FixedUpdate");
}

TEST_F(Lifecycle, DestroyDuringUpdateTakesChildrenAtEndOfFrame) {
    Probe& parent = MakeProbe("parent");
    MakeProbe("kid", &parent.transform());
    Probe& killer = MakeProbe("killer");
    scene.Tick(0.02f);
    GameObject* target = &parent.gameObject();
    killer.onUpdate = [&](Probe&) {
        if (target) Destroy(*target);
        target = nullptr;
    };
    journal.clear();
    scene.Tick(0.02f);
    // Marked during this frame's Update, gone after LateUpdate; the child goes with it.
    EXPECT_EQ(Of("parent").back(), "OnDestroy");
    EXPECT_EQ(Of("kid").back(), "OnDestroy");
    EXPECT_EQ(Of("kid")[Of("kid").size() - 2], "OnDisable");
    EXPECT_EQ(scene.Find("parent"), nullptr);
    EXPECT_EQ(scene.objectCount(), 1);
    journal.clear();
    scene.Tick(0.02f);
    EXPECT_TRUE(Of("parent").empty());
    EXPECT_TRUE(Of("kid").empty());
}

TEST_F(Lifecycle, DestroyInsideOnDestroyAndDoubleDestroyAreSafe) {
    Probe& a = MakeProbe("a");
    Probe& b = MakeProbe("b");
    GameObject* bObject = &b.gameObject();
    a.onUpdate = [&](Probe& self) {
        Destroy(self.gameObject());
        Destroy(self.gameObject());
        Destroy(*bObject);
    };
    scene.Tick(0.02f);
    EXPECT_EQ(scene.objectCount(), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.OnDestroy"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b.OnDestroy"), 1);
}

TEST_F(Lifecycle, InactiveObjectsWaitForAwakeAndGetNoUpdates) {
    GameObject& holder = scene.CreateGameObject("holder");
    holder.SetActive(false);
    MakeProbe("sleeper", &holder.transform());
    scene.RunFrames(3, 0.02f);
    EXPECT_TRUE(Of("sleeper").empty());  // not even Awake while inactive
    holder.SetActive(true);
    EXPECT_EQ(Of("sleeper"), (Journal{"Awake", "OnEnable"}));
    scene.Tick(0.02f);
    EXPECT_EQ(Of("sleeper").size(), 6u);
    holder.SetActive(false);
    EXPECT_EQ(Of("sleeper").back(), "OnDisable");
    journal.clear();
    scene.RunFrames(3, 0.02f);
    EXPECT_TRUE(journal.empty());
}

// Waking and sleeping objects from inside a frame's updates: a started component switched on
// by an earlier one gets that frame's Update when it comes after it, and one switched off
// later in the list gets none, whether the change comes first in a frame or after others.
TEST_F(Lifecycle, ObjectsSwitchedOnOrOffByAnUpdateFollowInTheSameFrame) {
    for (bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "after quiet frames" : "right after a change");
        Scene fresh;
        journal.clear();
        auto make = [&](const std::string& name) -> Probe& {
            return fresh.CreateGameObject(name).AddComponent<Probe>(journal);
        };
        Probe& waker = make("waker");
        Probe& sleeper = make("sleeper");
        Probe& dozer = make("dozer");
        fresh.Tick(0.02f);  // all started
        sleeper.gameObject().SetActive(false);
        if (settled) fresh.RunFrames(3, 0.02f);
        waker.onUpdate = [&](Probe&) {
            sleeper.gameObject().SetActive(true);
            dozer.gameObject().SetActive(false);
            waker.onUpdate = nullptr;
        };
        journal.clear();
        fresh.Tick(0.f);  // no fixed step: Update and LateUpdate only
        EXPECT_EQ(journal, (Journal{"waker.Update", "sleeper.OnEnable", "dozer.OnDisable", "sleeper.Update",
                                    "waker.LateUpdate", "sleeper.LateUpdate"}));
    }
}

TEST_F(Lifecycle, DisabledComponentGetsNoUpdatesButStartWaits) {
    Probe& p = MakeProbe("p");
    p.setEnabled(false);
    scene.RunFrames(2, 0.02f);
    EXPECT_EQ(Of("p"), (Journal{"Awake", "OnEnable", "OnDisable"}));
    p.setEnabled(true);
    scene.Tick(0.02f);
    EXPECT_EQ(Of("p"), (Journal{"Awake", "OnEnable", "OnDisable", "OnEnable", "Start", "FixedUpdate", "Update",
                                "LateUpdate"}));
}

// A component whose Start waits (its object off, or itself disabled) through many quiet frames
// still starts once switched on, whenever that happens: between frames or from another
// component's hook, and exactly once, before its first update.
TEST_F(Lifecycle, AStartThatWaitedThroughQuietFramesRunsOnceWhenSwitchedOn) {
    enum class Held { InactiveObject, DisabledComponent };
    enum class When { BetweenFrames, InAnUpdate, InAStart };
    struct Case {
        const char* what;
        Held held;
        When when;
    };
    const Case cases[] = {
        {"object switched on between frames", Held::InactiveObject, When::BetweenFrames},
        {"object switched on in an update", Held::InactiveObject, When::InAnUpdate},
        {"object switched on in another's Start", Held::InactiveObject, When::InAStart},
        {"component enabled between frames", Held::DisabledComponent, When::BetweenFrames},
        {"component enabled in an update", Held::DisabledComponent, When::InAnUpdate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene fresh;
        journal.clear();
        Probe& waker = fresh.CreateGameObject("waker").AddComponent<Probe>(journal);
        Probe& sleeper = fresh.CreateGameObject("sleeper").AddComponent<Probe>(journal);
        auto wake = [&sleeper, held = c.held] {
            if (held == Held::InactiveObject) {
                sleeper.gameObject().SetActive(true);
            } else {
                sleeper.setEnabled(true);
            }
        };
        if (c.held == Held::InactiveObject) {
            sleeper.gameObject().SetActive(false);
        } else {
            sleeper.setEnabled(false);
        }
        fresh.RunFrames(5, 0.02f);  // quiet frames with the Start waiting
        switch (c.when) {
            case When::BetweenFrames: wake(); break;
            case When::InAnUpdate:
                waker.onUpdate = [&](Probe&) {
                    wake();
                    waker.onUpdate = nullptr;
                };
                break;
            case When::InAStart: {
                Probe& starter = fresh.CreateGameObject("starter").AddComponent<Probe>(journal);
                starter.onStart = [&](Probe&) { wake(); };
                break;
            }
        }
        fresh.RunFrames(3, 0.02f);
        Journal hooks = Of("sleeper");
        const auto start = std::find(hooks.begin(), hooks.end(), "Start");
        ASSERT_NE(start, hooks.end());
        EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "Start"), 1);
        for (const char* update : {"FixedUpdate", "Update", "LateUpdate"}) {
            EXPECT_EQ(std::find(hooks.begin(), start, update), start) << update << " before Start";
            EXPECT_NE(std::find(start, hooks.end(), update), hooks.end()) << "no " << update << " after Start";
        }
    }
}

// Components with only some frame hooks, among many with none: each keeps exactly its own,
// in creation order, frame after frame (the loops stop visiting the do-nothing defaults).
class LateOnly : public Component {
public:
    explicit LateOnly(Journal& journal) : journal_(journal) {}
    void LateUpdate() override { journal_.push_back(name() + ".LateUpdate"); }

private:
    Journal& journal_;
};

TEST_F(Lifecycle, ComponentsKeepTheirOwnFrameHooksAmongIdleOnes) {
    for (int i = 0; i < 50; ++i) scene.CreateGameObject("idle").AddComponent<Component>();
    scene.CreateGameObject("late").AddComponent<LateOnly>(journal);
    MakeProbe("p");
    for (int frame = 0; frame < 3; ++frame) {
        journal.clear();
        scene.Tick(0.02f);
        if (frame == 0) {
            EXPECT_EQ(journal, (Journal{"p.Start", "p.FixedUpdate", "p.Update", "late.LateUpdate", "p.LateUpdate"}));
        } else {
            EXPECT_EQ(journal, (Journal{"p.FixedUpdate", "p.Update", "late.LateUpdate", "p.LateUpdate"})) << frame;
        }
    }
}

TEST_F(Lifecycle, GetComponentFollowsComponentsComingAndGoing) {
    GameObject& o = scene.CreateGameObject("o");
    EXPECT_EQ(o.GetComponent<LateOnly>(), nullptr);  // asked before there is one
    LateOnly& first = o.AddComponent<LateOnly>(journal);
    EXPECT_EQ(o.GetComponent<LateOnly>(), &first);
    EXPECT_EQ(o.GetComponent<Component>(), &first);  // through a base class
    LateOnly& second = o.AddComponent<LateOnly>(journal);
    scene.Destroy(first);  // goes at the end of the frame
    EXPECT_EQ(o.GetComponent<LateOnly>(), &first);
    scene.Tick(0.02f);
    EXPECT_EQ(o.GetComponent<LateOnly>(), &second);
    scene.Destroy(second);
    scene.Tick(0.02f);
    EXPECT_EQ(o.GetComponent<LateOnly>(), nullptr);
    Probe& probe = o.AddComponent<Probe>(journal);
    EXPECT_EQ(o.GetComponent<Component>(), &probe);
}

TEST_F(Lifecycle, FindsByNamePathAndTag) {
    GameObject& canvas = scene.CreateGameObject("Canvas");
    GameObject& timer = scene.CreateGameObject("Timer", &canvas.transform());
    timer.setTag("Player");
    EXPECT_EQ(scene.Find("Timer"), &timer);
    EXPECT_EQ(scene.Find("Canvas/Timer"), &timer);
    EXPECT_EQ(scene.Find("Timer/Canvas"), nullptr);
    EXPECT_EQ(scene.FindWithTag("Player"), &timer);
    timer.SetActive(false);
    EXPECT_EQ(scene.FindWithTag("Player"), nullptr);  // inactive objects are not found
    EXPECT_TRUE(scene.FindGameObjectsWithTag("Player").empty());
}

class Director : public Component, public SceneInstance<Director> {};

TEST_F(Lifecycle, SceneInstanceIsClearedWhenItsComponentGoes) {
    GameObject& o = scene.CreateGameObject("director");
    Director& d = o.AddComponent<Director>();
    EXPECT_EQ(Director::Instance, &d);
    Destroy(o);
    EXPECT_EQ(Director::Instance, &d);  // still there until the end of the frame
    scene.Tick(0.02f);
    EXPECT_EQ(Director::Instance, nullptr);
}

}  // namespace
}  // namespace rl

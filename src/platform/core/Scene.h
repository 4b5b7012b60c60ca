#pragma once
// The one scene: owns every object, runs the frame loop and the engine systems.
//
// One frame:  systems' BeginFrame (input) → zero or more fixed steps (components' FixedUpdate,
// then systems' FixedStep: the physics world steps and reports contacts) → Update → timed
// routines → LateUpdate → systems' EndFrame (render) → objects destroyed this frame go away.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/FrameTime.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace rl {

// An engine service that lives with the scene (physics world, input, renderer, audio).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void BeginFrame() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void EndFrame() {}
    // Told before an object's components are destroyed.
    virtual void OnObjectDestroyed(GameObject&) {}
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Marks the object and its children; they are destroyed at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Destroys everything marked now (the frame loop does this at the end of each frame).
    void FlushDestroyed();
    // Destroys every object now.
    void Clear();

    // By name ("Canvas") or path of names from a root ("Canvas/Race/Timer").
    GameObject* Find(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    std::vector<GameObject*> roots() const;
    int objectCount() const { return int(objects_.size()); }
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && !c->destroyed_ && c->gameObject().activeInHierarchy()) return t;
        return nullptr;
    }

    // Nobody watches or listens (simulation tools): what only shows or sounds (animation,
    // rider rigs, bike visuals, particles) skips its per-frame work.
    bool presentationCulled() const { return presentationCulled_; }
    void setPresentationCulled(bool culled) { presentationCulled_ = culled; }
    // Someone reads the frame profile: the systems time their parts of each frame.
    bool profiling() const { return profiling_; }
    void setProfiling(bool on) { profiling_ = on; }

    // The frame loop.
    void Tick(float frameSeconds);
    void RunFrames(int frames, float frameSeconds);
    const FrameTime& time() const { return time_; }
    void setFixedDeltaTime(float seconds);
    void setTimeScale(float scale) { time_.timeScale = scale < 0.f ? 0.f : scale; }
    // The next Tick runs exactly this many fixed steps, whatever its length: a recorded race is
    // played back on the steps it was recorded with.
    void PinNextFixedSteps(int steps) { pinnedFixedSteps_ = steps < 0 ? -1 : steps; }
    RoutineScheduler& routines() { return *routines_; }

    // Systems: created on first use and kept until the scene goes.
    template <class T>
    T& System() {
        if (T* s = FindSystem<T>()) return *s;
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        systems_.push_back({std::cref(typeid(T)), std::move(owned)});
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        // Asked many times a frame: the type's own record first (one per program), and only then
        // by name, which compares strings with every other system's.
        const std::type_info& type = typeid(T);
        for (const auto& s : systems_)
            if (&s.type.get() == &type) return static_cast<T*>(s.system.get());
        for (const auto& s : systems_)
            if (s.type.get() == type) return static_cast<T*>(s.system.get());
        return nullptr;
    }

    // While a hierarchy is being built from a template, Awake waits until all of its objects,
    // components and field values are in place.
    class DeferAwake {
    public:
        explicit DeferAwake(Scene& scene);
        ~DeferAwake();
        DeferAwake(const DeferAwake&) = delete;
        DeferAwake& operator=(const DeferAwake&) = delete;

    private:
        Scene& scene_;
    };

private:
    friend class GameObject;
    friend class Component;
    bool presentationCulled_ = false;
    bool profiling_ = false;
    int pinnedFixedSteps_ = -1;

    void RegisterComponent(Component& c);
    void RefreshComponent(Component& c);
    void RefreshObject(GameObject& o);
    void OnObjectActiveChanged(GameObject& o);
    void RunPendingStarts();
    void MarkForDestroy(GameObject& o);
    void DestroyNow(GameObject& o);
    void DestroyComponentNow(Component& c);
    void CompactComponents();

    struct SystemEntry {
        std::reference_wrapper<const std::type_info> type;
        std::unique_ptr<SceneSystem> system;
    };

    FrameTime time_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order; the update order
    // The components whose frame hooks still run, in creation order: a component leaves a list
    // once its hook turns out to be the do-nothing default, so that the frame loops walk the
    // few with work instead of every component in the scene.
    std::vector<Component*> fixedUpdates_, updates_, lateUpdates_;
    // Per hook list, where its live members are; rebuilt after any component turns on or off,
    // is made or goes. Most of a scene sleeps (closed screens, the other state's showroom), and
    // walking all of it every frame was most of a headless frame's own cost.
    struct LiveIndex {
        std::vector<std::uint32_t> at;
        std::uint64_t builtAt = ~std::uint64_t(0);
    };
    LiveIndex liveFixed_, liveUpdates_, liveLate_;
    std::uint64_t liveVersion_ = 0;
    template <class Call>
    void RunFrameHook(std::vector<Component*>& list, LiveIndex& live, unsigned char hook, Call call);
    std::vector<Component*> pendingStart_;
    // What the queue of Starts held when it was last gone through: while nothing turns on, the
    // ones left (on inactive objects, disabled) still wait, and the passes of a frame skip them.
    size_t startsCheckedCount_ = ~size_t(0);
    std::uint64_t startsCheckedAt_ = 0;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<Component*> deferredAwake_;
    std::vector<SystemEntry> systems_;
    std::unique_ptr<RoutineScheduler> routines_;
    int deferAwake_ = 0;
    bool componentsDirty_ = false;
    bool clearing_ = false;
    std::uint64_t nextObjectId_ = 1;
};

// Shorthands in the engine's usual style.
void Destroy(GameObject& object);
void Destroy(Component& component);

}  // namespace rl

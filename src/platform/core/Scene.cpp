/*
 * Owns the game objects and drives their components through Awake, OnEnable, Start, the frame
 * hooks, OnDisable and OnDestroy. Tick runs one frame: systems begin, pending starts, fixed steps,
 * updates, routines, late updates, systems end, then the queued destruction. Destroy only queues,
 * so pointers taken during a frame hold until the flush at its end. liveVersion_ ties the parts
 * together: whatever switches a component on or off, or reorders the hook lists, must raise it,
 * because the cached live indices and the skipped start pass rely on it.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Log.h"

namespace rl {

// Both lambdas capture this, so the scheduler reads the scene's current scaled time and frame
// count, and the scene must stay at one address.
Scene::Scene()
    : routines_(std::make_unique<RoutineScheduler>([this] { return time_.time; },
                                                   [this] { return time_.frameCount; })) {}

Scene::~Scene() {
    clearing_ = true;
    // Objects go while systems_ and routines_ still exist, since DestroyNow calls into both.
    Clear();
    // Systems go last, newest first, once no component can reach them any more.
    while (!systems_.empty()) systems_.pop_back();
    routines_.reset();
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), nextObjectId_++));
    GameObject& o = *objects_.back();
    if (parent) o.transform().SetParent(parent, false);
    return o;
}

void Scene::setFixedDeltaTime(float seconds) {
    // Zero and negative steps are ignored, because the catch-up loop in Tick gets nowhere unless
    // each step moves fixedTime forward.
    if (seconds > 0.f) time_.fixedDeltaTime = seconds;
}

// --- lifecycle ---------------------------------------------------------------

void Scene::RegisterComponent(Component& c) {
    // The component joins all three hook lists, whatever it implements; RunFrameHook passes over
    // it where its bit in frameHooks_ is clear.
    components_.push_back(&c);
    fixedUpdates_.push_back(&c);
    updates_.push_back(&c);
    lateUpdates_.push_back(&c);
    ++liveVersion_;
    if (deferAwake_ > 0) {
        deferredAwake_.push_back(&c);
    } else {
        RefreshComponent(c);
    }
}

// Brings one component in line with its object's state, and can be called again at any time. Awake
// runs once, when the object is first active and no DeferAwake is open. After that only a change
// of live_ triggers OnEnable or OnDisable, and the first enable queues Start.
void Scene::RefreshComponent(Component& c) {
    if (c.destroyed_) return;
    GameObject& o = *c.owner_;
    if (!c.awoken_) {
        if (!o.activeInHierarchy_ || deferAwake_ > 0) return;
        c.awoken_ = true;
        c.Awake();
        if (c.destroyed_) return;
    }
    const bool shouldLive = o.activeInHierarchy_ && c.enabled_ && !o.destroyPending_;
    if (shouldLive && !c.live_) {
        // Set before the callback, so a nested refresh from inside OnEnable sees no change and
        // doesn't call it twice.
        c.live_ = true;
        ++liveVersion_;
        c.OnEnable();
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStart_.push_back(&c);
        }
    } else if (!shouldLive && c.live_) {
        c.live_ = false;
        ++liveVersion_;
        c.OnDisable();
    }
}

void Scene::OnObjectActiveChanged(GameObject& o) {
    // An index walk, because a callback may add components to this object and reallocate the
    // vector.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        RefreshComponent(*c);
        // Routines stop when the object goes inactive; disabling just the component leaves them
        // running.
        if (!o.activeInHierarchy_) routines_->StopAll(c);
    }
}

Scene::DeferAwake::DeferAwake(Scene& scene) : scene_(scene) { ++scene_.deferAwake_; }

Scene::DeferAwake::~DeferAwake() {
    // Guards can nest, and only the outermost one releases the components, in the order they were
    // registered.
    if (--scene_.deferAwake_ > 0) return;
    std::vector<Component*> list;
    // Swapped out first: the counter is now zero, so components made by these Awake calls are
    // refreshed directly and don't join this list.
    list.swap(scene_.deferredAwake_);
    for (Component* c : list) scene_.RefreshComponent(*c);
}

void Scene::RunPendingStarts() {
    // The last pass left only components that weren't live, and neither the queue length nor any
    // live state has changed since, so there is nothing to start.
    if (pendingStart_.size() == startsCheckedCount_ && liveVersion_ == startsCheckedAt_) return;
    std::vector<Component*> waiting;  // queued but not live yet (inactive object, disabled)
    // Repeats until the queue is empty, so if A's Start activates B, B starts in this same pass.
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            if (c->destroyed_ || c->started_) {
                c->startQueued_ = false;
                continue;
            }
            if (!c->live_) {
                waiting.push_back(c);
                continue;
            }
            // Marked before the call, so nothing that Start triggers can queue the component
            // again.
            c->started_ = true;
            c->startQueued_ = false;
            c->Start();
        }
    }
    pendingStart_ = std::move(waiting);
    // One put aside as waiting may have been switched on by a later Start of this pass: it
    // starts in the next pass, which must not be skipped.
    const bool allWait = std::none_of(pendingStart_.begin(), pendingStart_.end(), [](const Component* c) { return c->live_; });
    // The largest size_t matches no real queue length, which keeps the early return from firing on
    // the next pass.
    startsCheckedCount_ = allWait ? pendingStart_.size() : ~size_t(0);
    startsCheckedAt_ = liveVersion_;
}

// --- the frame loop ----------------------------------------------------------

template <class Call>
void Scene::RunFrameHook(std::vector<Component*>& list, LiveIndex& live, unsigned char hook, Call call) {
    // The indices stay valid until liveVersion_ moves. started_ is left out of this filter because
    // starting a component doesn't raise the version; it is tested at each visit instead.
    if (live.builtAt != liveVersion_) {
        live.at.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            const Component* c = list[i];
            if ((c->frameHooks_ & hook) && c->live_ && !c->destroyed_) live.at.push_back(std::uint32_t(i));
        }
        live.builtAt = liveVersion_;
    }
    // Only the live members are visited while nothing turns on or off. Once something does
    // (a hook activating an object, making or destroying one), the walk goes on over the whole
    // list from there, as an index walk: components made by a hook join the end of the list
    // (and wait for Start).
    const std::uint64_t version = liveVersion_;
    bool dropped = false;
    size_t next = list.size();
    for (size_t k = 0; k < live.at.size(); ++k) {
        const size_t i = live.at[k];
        Component* c = list[i];
        // The bit was set when the indices were built, so it has been cleared since. The entry is
        // removed after the walk, as erasing now would shift the indices still to come.
        if (!(c->frameHooks_ & hook)) {
            dropped = true;
        } else if (c->live_ && c->started_ && !c->destroyed_) {
            call(*c);
        }
        if (liveVersion_ != version) {
            // With live indices 0, 2 and 4, a change made by the component at 2 sends the walk on
            // to 3 and then 4, so a component at 3 that was just switched on is called too if it
            // has already started.
            next = i + 1;
            break;
        }
    }
    if (liveVersion_ != version) {
        for (size_t i = next; i < list.size(); ++i) {
            Component* c = list[i];
            if (!(c->frameHooks_ & hook)) {
                dropped = true;
            } else if (c->live_ && c->started_ && !c->destroyed_) {
                call(*c);
            }
        }
    }
    if (dropped) {
        std::erase_if(list, [hook](const Component* c) { return !(c->frameHooks_ & hook); });
        // Erasing moved the later entries, so cached indices must be rebuilt.
        ++liveVersion_;
    }
}

void Scene::Tick(float frameSeconds) {
    if (frameSeconds < 0.f) frameSeconds = 0.f;
    time_.unscaledDeltaTime = frameSeconds;
    time_.unscaledTime += frameSeconds;
    // The cap applies before the scale. With a cap of 0.1 and a scale of 0.5, a frame of 0.5 s
    // gives dt 0.05, while unscaledTime still grows by the full 0.5.
    const float dt = std::min(frameSeconds, time_.maximumDeltaTime) * time_.timeScale;
    ++time_.frameCount;
    time_.time += dt;
    time_.deltaTime = dt;

    // Index loops: a system created during these calls must not invalidate the walk.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->BeginFrame();
    RunPendingStarts();

    // Read once per frame, so a hook that calls setFixedDeltaTime affects the next frame.
    const float step = time_.fixedDeltaTime;
    auto runStep = [&] {
        time_.fixedTime += step;
        time_.inFixedTimeStep = true;
        // Hooks that read deltaTime inside a fixed step get the step length; the frame's own value
        // is put back after the steps.
        time_.deltaTime = step;
        RunPendingStarts();
        RunFrameHook(fixedUpdates_, liveFixed_, Component::kFixedUpdateHook, [](Component& c) { c.FixedUpdate(); });
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->FixedStep(step);
        time_.inFixedTimeStep = false;
    };
    if (pinnedFixedSteps_ >= 0) {
        const int pinned = pinnedFixedSteps_;
        // A pin lasts one frame. It is cleared before the steps run, so a step may pin the count
        // for the next frame.
        pinnedFixedSteps_ = -1;
        for (int steps = 0; steps < pinned; ++steps) runStep();
    } else {
        // With fixedTime 1.00, time 1.05 and a step of 0.02, this runs two steps to 1.04 and
        // leaves 0.01 for later frames. The small tolerance keeps rounding from delaying a step
        // that is exactly due.
        for (int steps = 0; time_.fixedTime + step <= time_.time + 1e-7; ++steps) {
            if (steps == time_.maximumFixedStepsPerFrame) {
                // At the cap the remaining backlog is dropped; otherwise a slow frame would leave
                // more steps to each following one.
                time_.fixedTime = time_.time;
                break;
            }
            runStep();
        }
    }
    time_.deltaTime = dt;

    // Components made or enabled by the fixed steps get their Start before the first Update.
    RunPendingStarts();
    RunFrameHook(updates_, liveUpdates_, Component::kUpdateHook, [](Component& c) { c.Update(); });
    routines_->Tick();
    RunFrameHook(lateUpdates_, liveLate_, Component::kLateUpdateHook, [](Component& c) { c.LateUpdate(); });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->EndFrame();
    FlushDestroyed();
}

void Scene::RunFrames(int frames, float frameSeconds) {
    for (int i = 0; i < frames; ++i) Tick(frameSeconds);
}

// --- destruction -------------------------------------------------------------

void Scene::Destroy(GameObject& object) { MarkForDestroy(object); }

// Only the top object is queued, since DestroyNow collects the subtree itself. Nothing is freed
// yet, but the finders skip marked objects from now on.
void Scene::MarkForDestroy(GameObject& o) {
    if (o.destroyPending_) return;
    o.destroyPending_ = true;
    destroyQueue_.push_back(&o);
    // Children go with it: mark them so that nothing queues them twice.
    std::vector<Transform*> stack(o.transform().children().begin(), o.transform().children().end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().destroyPending_ = true;
        for (Transform* c : t->children()) stack.push_back(c);
    }
}

void Scene::Destroy(Component& component) {
    if (component.destroyed_) return;
    // A pointer queued twice would be used again after the first pass had freed the component.
    if (std::find(componentDestroyQueue_.begin(), componentDestroyQueue_.end(), &component) ==
        componentDestroyQueue_.end())
        componentDestroyQueue_.push_back(&component);
}

void Scene::FlushDestroyed() {
    // OnDisable and OnDestroy may queue more, so this goes on until both queues stay empty.
    // Components go before objects, because freeing an object also frees the components it owns
    // and would leave their queued pointers dangling.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) DestroyComponentNow(*c);
        std::vector<GameObject*> objs;
        objs.swap(destroyQueue_);
        for (GameObject* o : objs) DestroyNow(*o);
    }
    if (componentsDirty_) CompactComponents();
}

void Scene::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.live_) {
        c.live_ = false;
        ++liveVersion_;
        c.OnDisable();
    }
    c.destroyed_ = true;
    routines_->StopAll(&c);
    // A component that never woke gets no OnDestroy, which keeps the two calls paired.
    if (c.awoken_) c.OnDestroy();
    CompactComponents();
    c.owner_->lookups_.clear();
    auto& list = c.owner_->components_;
    // This releases the component, so it must already be out of the scene's lists and c can't be
    // used afterwards.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }), list.end());
}

void Scene::DestroyNow(GameObject& root) {
    // The queued object may have gone already with a destroyed parent.
    bool alive = false;
    // Compares addresses only, since root may refer to freed memory at this point.
    for (const auto& o : objects_)
        if (o.get() == &root) {
            alive = true;
            break;
        }
    if (!alive) return;

    std::vector<GameObject*> subtree{&root};
    // The vector grows while it is walked, which gathers the subtree level by level, parents
    // before children.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform().children()) subtree.push_back(&c->gameObject());

    for (GameObject* o : subtree) o->destroyPending_ = true;
    // Systems hear of it first, while every object in the subtree and its components still exist.
    for (GameObject* o : subtree)
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnObjectDestroyed(*o);
    // Disabling the whole subtree comes before any OnDestroy, so each OnDestroy runs with its
    // relatives switched off but still allocated.
    for (GameObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->live_) {
                c->live_ = false;
                ++liveVersion_;
                c->OnDisable();
            }
        }
    for (GameObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            routines_->StopAll(c);
            if (c->awoken_) c->OnDestroy();
        }
    CompactComponents();
    // Only the root has a parent that survives; the other links disappear with the subtree.
    root.transform().DetachFromParent();
    std::unordered_map<const GameObject*, bool> doomed;
    for (GameObject* o : subtree) doomed[o] = true;
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](const auto& o) { return doomed.count(o.get()) != 0; }),
                   objects_.end());
}

// Must run before marked components are freed, as these lists hold plain pointers. The removal
// keeps the order of the rest but shifts their positions, hence the new version.
void Scene::CompactComponents() {
    auto gone = [](const Component* c) { return c->destroyed_; };
    components_.erase(std::remove_if(components_.begin(), components_.end(), gone), components_.end());
    for (auto* list : {&fixedUpdates_, &updates_, &lateUpdates_}) std::erase_if(*list, gone);
    ++liveVersion_;
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone), pendingStart_.end());
    deferredAwake_.erase(std::remove_if(deferredAwake_.begin(), deferredAwake_.end(), gone), deferredAwake_.end());
    componentsDirty_ = false;
}

void Scene::Clear() {
    for (GameObject* r : roots()) MarkForDestroy(*r);
    FlushDestroyed();
}

// --- finding -----------------------------------------------------------------

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->transform().parent() && !o->destroyPending_) out.push_back(o.get());
    return out;
}

GameObject* Scene::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const bool rooted = path.front() == '/';
    if (rooted) path.remove_prefix(1);
    const size_t slash = path.find('/');
    // A bare name matches an active object at any depth, the oldest first. A path with a slash
    // starts at the roots instead, and there inactive objects count as well.
    if (slash == std::string_view::npos && !rooted) {
        for (const auto& o : objects_)
            if (o->activeInHierarchy_ && !o->destroyPending_ && o->name() == path) return o.get();
        return nullptr;
    }
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& o : objects_) {
        if (o->transform().parent() || o->destroyPending_ || o->name() != first) continue;
        // Several roots may share a name, so when the rest of the path isn't found under one, the
        // search moves on to the next.
        if (Transform* t = o->transform().Find(rest)) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    // Objects are kept in creation order, so the oldest active match wins.
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->CompareTag(tag)) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->CompareTag(tag)) out.push_back(o.get());
    return out;
}

void Destroy(GameObject& object) { object.scene().Destroy(object); }
void Destroy(Component& component) { component.scene().Destroy(component); }

}  // namespace rl

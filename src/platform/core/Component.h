#pragma once
// The base of every game component. The scene calls the hooks at fixed moments:
//   Awake (when created, or when its object first becomes active), OnEnable/OnDisable,
//   Start (once, before its first FixedUpdate or Update), Update (per frame),
//   FixedUpdate (per physics step), LateUpdate (after every frame's updates),
//   trigger and collision enter/exit, OnDestroy.
// Objects that are inactive, and disabled components, get no updates.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FrameTime.h"
#include "platform/core/Routine.h"
#include "platform/core/Types.h"

namespace rl {

class Collider;
class FieldReader;
class FieldWriter;
class GameObject;
class Scene;
class Transform;

// What a collision callback is told about the other body.
struct Collision {
    GameObject* gameObject = nullptr;  // the other object
    Collider* collider = nullptr;      // the other collider
    Vec3 point{0.f};                   // first contact point, world space
    Vec3 normal{0.f};                  // contact normal, pointing toward this object
    Vec3 relativeVelocity{0.f};
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;
    const FrameTime& time() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }

    template <class T>
    T* GetComponent() const;

    // Field binding, for templates and the scene file. Components declare
    // `template <class V> void Fields(V& v) { v("speed", speed); ... }` and use the
    // RL_COMPONENT / RL_REGISTER_COMPONENT macros, which route these to it.
    virtual const char* TypeName() const { return "Component"; }
    virtual void ReadFields(FieldReader&) {}
    virtual void WriteFields(FieldWriter&) const {}
    template <class V>
    void Fields(V&) {}

    // Timed routines owned by this component.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    RoutineId Invoke(float seconds, std::function<void()> action);
    RoutineId InvokeRepeating(float firstDelay, float interval, std::function<void()> action);

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The frame hooks left as they are here take themselves off the frame loop the first time
    // they run (a scene holds far more components than ones with per-frame work); an
    // override must therefore not call these.
    virtual void Update() { frameHooks_ &= ~kUpdateHook; }
    virtual void FixedUpdate() { frameHooks_ &= ~kFixedUpdateHook; }
    virtual void LateUpdate() { frameHooks_ &= ~kLateUpdateHook; }
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;     // OnEnable delivered and not yet undone
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    static constexpr unsigned char kUpdateHook = 1, kFixedUpdateHook = 2, kLateUpdateHook = 4;
    unsigned char frameHooks_ = kUpdateHook | kFixedUpdateHook | kLateUpdateHook;
};

}  // namespace rl

// Declares a component's type name and field binding; put it first in the class body.
#define RL_COMPONENT(Type)                                                  \
public:                                                                     \
    static constexpr const char* kTypeName = #Type;                         \
    const char* TypeName() const override { return kTypeName; }            \
    void ReadFields(::rl::FieldReader& reader) override;                    \
    void WriteFields(::rl::FieldWriter& writer) const override;

// Defines the binding and registers the type by name; put it in the component's .cpp,
// which must include "platform/json/FieldIO.h".
#define RL_REGISTER_COMPONENT(Type)                                                        \
    void Type::ReadFields(::rl::FieldReader& reader) { this->Fields(reader); }             \
    void Type::WriteFields(::rl::FieldWriter& writer) const {                              \
        const_cast<Type*>(this)->Fields(writer);                                           \
    }                                                                                      \
    static const bool rl_component_registered_##Type = ::rl::ComponentRegistry::Register<Type>(#Type);

#pragma once
// Collision volumes. A collider belongs to the nearest enabled Rigidbody on its object or its
// parents and moves with it; without one it is static and follows its transform when moved.
// Sizes are in the object's local space: the object's lossy scale applies.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class PhysicsWorld;
class Rigidbody;

// A collider's geometry after scaling, centred on its own frame.
struct ColliderGeometry {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 halfExtents{0.f};  // box
    float radius = 0.f;     // sphere, capsule
    float height = 0.f;     // capsule, end to end
    int direction = 1;      // capsule axis: 0 = X, 1 = Y, 2 = Z
    bool operator==(const ColliderGeometry&) const = default;
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;  // reports overlaps, pushes nothing
    Vec3 center{0.f};        // local offset of the volume

    Rigidbody* attachedRigidbody() const;
    virtual ColliderGeometry geometry(Vec3 lossyScale) const = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    template <class V>
    void ColliderFields(V& v) {
        v("isTrigger", isTrigger);
        v("center", center);
    }

private:
    friend class PhysicsWorld;
    struct State;
    std::unique_ptr<State> state_;
    PhysicsWorld* world_ = nullptr;
    std::uint64_t serial_ = 0;  // registration order; orders contact pairs
    bool live_ = false;         // between OnEnable and OnDisable
};

class BoxCollider : public Collider {
    RL_COMPONENT(BoxCollider)
public:
    Vec3 size{1.f};
    ColliderGeometry geometry(Vec3 lossyScale) const override;
    template <class V>
    void Fields(V& v) {
        ColliderFields(v);
        v("size", size);
    }
};

class SphereCollider : public Collider {
    RL_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    ColliderGeometry geometry(Vec3 lossyScale) const override;
    template <class V>
    void Fields(V& v) {
        ColliderFields(v);
        v("radius", radius);
    }
};

class CapsuleCollider : public Collider {
    RL_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.f;  // end to end, caps included
    int direction = 1;   // 0 = X, 1 = Y, 2 = Z
    ColliderGeometry geometry(Vec3 lossyScale) const override;
    template <class V>
    void Fields(V& v) {
        ColliderFields(v);
        v("radius", radius);
        v("height", height);
        v("direction", direction);
    }
};

}  // namespace rl

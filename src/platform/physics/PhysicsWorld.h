#pragma once
// The scene's physics: one Bullet world, stepped once per fixed step.
//
// Each step: shapes of changed bodies are rebuilt; transforms moved by game code are pushed
// into their bodies (dynamic ones teleport and keep their velocities, kinematic ones and
// static colliders follow); pending MovePosition/MoveRotation apply; one substep of exactly
// the fixed step runs; dynamic bodies write their poses back; contacts are reported.
//
// Contacts are tracked per pair of colliders: an enter when the pair starts touching, one
// exit when it stops or when either collider leaves the world (disabled, deactivated,
// destroyed). Both sides hear of it: the collider's object and, when that differs, the
// object of the Rigidbody it belongs to. A pair with a trigger calls OnTriggerEnter/Exit,
// others OnCollisionEnter/Exit, whose Collision tells the first contact point, the normal
// pointing toward the receiving side and the other side's velocity relative to the
// receiver's at that point, as it was before the step (so the impact speed).
//
// Which pairs meet: anything with a dynamic body; a kinematic body or static collider meets
// another of those only when one of the two is a trigger. Layers are ignored pairwise; a
// body's colliders collide on the layer of the body's object, ray casts see each
// collider's own layer.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Types.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace rl {

class Collider;
class Joint;
class Rigidbody;
namespace physics {
struct ColliderBuild;
}

struct RaycastHit {
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body; null for a static collider
    GameObject* gameObject = nullptr;
};

class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);  // made by scene.System<PhysicsWorld>()
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g) { gravity_ = g; }

    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // The nearest collider along the ray within maxDistance. Triggers only when asked;
    // layerMask has bit n set for layer n.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, unsigned layerMask = ~0u,
                 bool hitTriggers = false);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask = ~0u,
                                       bool hitTriggers = false);

    // Brings Bullet up to date with the scene now (ray casts do this themselves).
    void SyncTransforms();

    // Contact distance up to which two colliders count as touching.
    static constexpr float kContactOffset = 0.01f;

    int bodyCount() const;  // bodies in the Bullet world
    btDiscreteDynamicsWorld& bulletWorld();

private:
    friend class Rigidbody;
    friend class Collider;
    friend class Joint;
    struct Bullet;
    struct ContactPair;
    struct ContactEvent;
    struct RayCollector;
    class Dispatcher;
    class PairFilter;

    // Registration, from the components' hooks.
    void Add(Rigidbody& body);
    void Add(Collider& collider);
    void Add(Joint& joint);
    void Forget(Rigidbody& body);
    void Forget(Collider& collider);
    void Forget(Joint& joint);
    void BodyDisabled(Rigidbody& body);
    void BodyEnabled() { ++bodySetVersion_; }
    void ColliderDisabled(Collider& collider);
    void JointDisabled(Joint& joint);

    // The steps of a fixed step.
    void Prepare();
    void PushTransforms();
    void ApplyMoves();
    void ApplyForces(float dt);
    void WriteBack();
    void ReportContacts();

    physics::ColliderBuild BuildOnBody(const Collider& collider, const Rigidbody& home);
    void RebuildBody(Rigidbody& body);
    void RemoveBodyFromWorld(Rigidbody& body);
    void BuildStatic(Collider& collider);
    void RemoveStatic(Collider& collider);
    void BuildJoint(Joint& joint);
    void DropJoint(Joint& joint);
    void DropJointsOf(Rigidbody& body);
    void FollowBody(Rigidbody& body);

    Rigidbody* FindHome(const Collider& collider) const;
    bool IsKnown(const Rigidbody* body) const;
    Collider* ColliderOf(const btCollisionObject& object, int childIndex) const;
    int LayerOf(const btCollisionObject& object) const;
    bool Ignores(int layerA, int layerB) const;
    bool PairAllowed(const btCollisionObject& a, const btCollisionObject& b) const;
    Vec3 PointVelocityBeforeStep(const Collider& collider, Vec3 point) const;

    // Pairs touching either collider end; exits go out to the other sides at once.
    void EndContactsOf(Collider& collider, bool deliver);
    void Deliver(const std::vector<ContactEvent>& events);
    bool IsTouching(const Collider& a, const Collider& b) const;
    std::vector<RaycastHit> CastRay(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask, bool hitTriggers,
                                    bool all);

    std::unique_ptr<Bullet> bt_;
    Vec3 gravity_{0.f, -9.81f, 0.f};
    std::array<std::uint32_t, 32> ignoredLayers_{};
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<Joint*> joints_;
    std::vector<ContactPair> contacts_;  // sorted by the colliders' serials
    std::vector<Rigidbody*> writeOrder_;  // parents before children
    std::vector<std::pair<int, Rigidbody*>> writeDepths_;
    std::uint64_t writeOrderBodies_ = ~std::uint64_t(0);  // what writeOrder_ was worked out for
    std::uint64_t writeOrderHierarchy_ = ~std::uint64_t(0);
    std::vector<ContactPair> spareContacts_;  // the step before last's, kept for its storage
    std::vector<ContactEvent> spareEvents_;
    std::uint64_t nextSerial_ = 1;
    bool aabbsStale_ = false;
    std::uint64_t bodySetVersion_ = 0;  // bodies added, enabled, disabled or gone
};

}  // namespace rl

/*
 * Registers collision volumes with the scene's PhysicsWorld and turns their local sizes into
 * scaled geometry. Awake hands the collider over, enabling sets a flag, and disabling or
 * destroying tells the world to let go. The world builds the Bullet objects later, calling
 * geometry() with the current lossy scale. The world pointer is null before Awake and after the
 * world has gone, so it is tested before use.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/BulletBridge.h"
#include "platform/physics/PhysicsWorld.h"

namespace rl {

Collider::Collider() = default;

Collider::~Collider() {
    if (world_) world_->Forget(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!world_) return nullptr;
    return world_->FindHome(*this);
}

void Collider::Awake() {
    if (!world_) scene().System<PhysicsWorld>().Add(*this);
}

void Collider::OnEnable() {
    if (world_) live_ = true;  // joins its body or the world before the next step or query
}

void Collider::OnDisable() {
    live_ = false;
    if (world_) world_->ColliderDisabled(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->Forget(*this);
}

ColliderGeometry BoxCollider::geometry(Vec3 lossyScale) const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Box;
    // A mirrored scale must not give a negative extent: size 2 under scale -3 yields 3.
    g.halfExtents = glm::abs(size * lossyScale) * 0.5f;
    return g;
}

ColliderGeometry SphereCollider::geometry(Vec3 lossyScale) const {
    const Vec3 s = glm::abs(lossyScale);
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Sphere;
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 under (1, 2,
    // 3) becomes 1.5.
    g.radius = std::abs(radius) * std::max({s.x, s.y, s.z});
    return g;
}

ColliderGeometry CapsuleCollider::geometry(Vec3 lossyScale) const {
    const Vec3 s = glm::abs(lossyScale);
    const int axis = std::clamp(direction, 0, 2);
    // The radius follows the larger of the two axes across the capsule: direction 1 under scale
    // (2, 3, 1) doubles the radius and triples the height.
    float across = 0.f;
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, s[i]);
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Capsule;
    g.direction = axis;
    g.radius = std::abs(radius) * across;
    g.height = std::abs(height) * s[axis];
    return g;
}

RL_REGISTER_COMPONENT(BoxCollider)
RL_REGISTER_COMPONENT(SphereCollider)
RL_REGISTER_COMPONENT(CapsuleCollider)

}  // namespace rl

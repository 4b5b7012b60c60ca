#pragma once
// Bullet-side data of the physics components and conversions between our maths and Bullet's.
// Only the physics sources include this; game code sees the components' plain API.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Types.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joints.h"
#include "platform/physics/Rigidbody.h"

namespace rl {
namespace physics {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }
inline Vec3 ToVec3(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quat ToQuat(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }

// What a Bullet collision object stands for; its user pointer points at one of these.
//   body only:          the body's solid shape (a child index picks the collider)
//   collider only:      a static collider
//   body and collider:  a trigger riding on a body
struct ObjectTag {
    Rigidbody* body = nullptr;
    Collider* collider = nullptr;
};

// Everything a collider's Bullet shape depends on; a change means rebuilding it.
struct ColliderBuild {
    ColliderGeometry geometry;
    bool trigger = false;
    Vec3 position{0.f};             // collider frame in the body object's frame (body colliders)
    Quat rotation = IdentityQuat();
    bool operator==(const ColliderBuild&) const = default;
};

// The settings that decide a body's mass properties and kind.
struct BodyBuild {
    float mass = 1.f;
    Vec3 centerOfMass{0.f};
    bool automaticCenterOfMass = true;
    bool isKinematic = false;
    bool operator==(const BodyBuild&) const = default;
};

// A trigger collider on a body: its own collision object that follows the body and pushes nothing.
struct TriggerRider {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    btTransform offset = btTransform::getIdentity();  // in the body's centre-of-mass frame
    ObjectTag tag;
};

}  // namespace physics

struct Rigidbody::State {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;                  // null when one collider is used as is
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;  // solid colliders' shapes
    std::vector<Collider*> members;                              // by child index; null once gone
    std::vector<std::unique_ptr<physics::TriggerRider>> riders;
    std::unique_ptr<btCompoundShape> emptyShape;                 // for a body without solid colliders
    btTransform centerOfMassFrame = btTransform::getIdentity();  // in the object's frame
    physics::ObjectTag tag;
    physics::BodyBuild built;
    bool inWorld = false;
    bool dirty = true;
    Vec3 syncedPosition{0.f};  // the object's pose as last written or read
    Quat syncedRotation = IdentityQuat();
    // Velocities before the step, for the relative velocity of new contacts.
    btVector3 stepLinear{0, 0, 0};
    btVector3 stepAngular{0, 0, 0};
    btVector3 stepCenter{0, 0, 0};
    bool movedKinematic = false;
    float dampingDrag = -1.f, dampingAngularDrag = -1.f, dampingDt = -1.f;  // cache of the last damping
};

struct Collider::State {
    Rigidbody* home = nullptr;  // the body whose shape holds this collider; null when static
    // The hierarchy and body set `home` was found for; it is looked for again when either changes.
    Rigidbody* foundHome = nullptr;
    std::uint64_t homeHierarchy = ~std::uint64_t(0), homeBodies = ~std::uint64_t(0);
    physics::ColliderBuild built;
    bool builtValid = false;
    // On a body: what the frame in the body and the scale were last worked out from (the local
    // clock then, the hierarchy and body set, the body's scale and the centre), so an unchanged
    // chain is not walked through again.
    bool frameCached = false;
    std::uint64_t frameClock = 0, frameHierarchy = 0, frameBodies = 0;
    Vec3 frameBodyScale{0.f}, frameCenter{0.f}, frameScale{0.f}, framePosition{0.f};
    Quat frameRotation = IdentityQuat();
    // As a static collider:
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    physics::ObjectTag tag;
    Vec3 syncedPosition{0.f};
    Quat syncedRotation = IdentityQuat();
    // The transform's world stamp and the centre the synced pose was worked out from.
    std::uint64_t syncedStamp = 0;
    Vec3 syncedCenter{0.f};
};

struct Joint::State {
    std::unique_ptr<btTypedConstraint> constraint;
    Rigidbody* own = nullptr;        // the bodies the constraint was made for
    Rigidbody* connected = nullptr;
    // The joint frame in each object's frame (the connected one in world space when attached
    // to the world), captured from the poses when the joint first joined; rebuilds keep it.
    bool captured = false;
    btTransform frameInOwn = btTransform::getIdentity();
    btTransform frameInConnected = btTransform::getIdentity();
    Rigidbody* capturedConnected = nullptr;
    Vec3 capturedAnchor{0.f};
    Vec3 capturedAxis{0.f};
    bool reportedMissingBody = false;
};

}  // namespace rl

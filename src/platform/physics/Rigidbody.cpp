/*
 * Puts a game object's motion in front of a Bullet body that may not exist yet. Velocity calls and
 * impulses act on the body directly once there is one and are kept in pending fields until then,
 * while continuous forces, torques and moves are stored in members for the fixed step to use. Pose
 * queries favour a transform that game code has just changed over the body's own pose. The
 * lifecycle hooks tell the PhysicsWorld when the body comes and goes, and Awake has to register it
 * before OnEnable can do anything.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/BulletBridge.h"
#include "platform/physics/PhysicsWorld.h"

namespace rl {

using namespace physics;

namespace {
// A true flag zeroes that axis: (1, 2, 3) with only y set gives (1, 0, 3).
Vec3 Mask(Vec3 v, bool x, bool y, bool z) { return {x ? 0.f : v.x, y ? 0.f : v.y, z ? 0.f : v.z}; }
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (world_) world_->Forget(*this);
}

void Rigidbody::Awake() {
    if (!world_) scene().System<PhysicsWorld>().Add(*this);
}

void Rigidbody::OnEnable() {
    // Past this check state_ is used without a test, so it must be set whenever world_ is.
    if (!world_) return;
    live_ = true;  // the body joins the world before the next step or query
    state_->dirty = true;
    world_->BodyEnabled();
}

void Rigidbody::OnDisable() {
    live_ = false;
    if (world_) world_->BodyDisabled(*this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->Forget(*this);
}

Vec3 Rigidbody::velocity() const {
    // Pending values count only while there is no Bullet body; after that the body holds the
    // truth.
    if (state_ && state_->body) return ToVec3(state_->body->getLinearVelocity());
    return pendingVelocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    if (state_ && state_->body) {
        state_->body->setLinearVelocity(ToBt(v));
        WakeUp();
    } else {
        pendingVelocity_ = v;
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (state_ && state_->body) return ToVec3(state_->body->getAngularVelocity());
    return pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (state_ && state_->body) {
        state_->body->setAngularVelocity(ToBt(w));
        WakeUp();
    } else {
        pendingAngularVelocity_ = w;
    }
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    // Linear velocity plus spin times lever arm: velocity (1, 0, 0), spin (0, 0, 2) and a point 1
    // along x from the centre of mass give (1, 2, 0).
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        // Force and Acceleration add up over several calls and leave the velocity alone here; the
        // other two modes change it at once.
        case ForceMode::Force: force_ += force; break;
        case ForceMode::Acceleration: acceleration_ += force; break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            // An impulse of 6 on mass 2 changes the speed by 3. The lower bound on mass prevents a
            // division by zero.
            Vec3 dv = mode == ForceMode::Impulse ? force / std::max(mass, 1e-6f) : force;
            dv = Mask(dv, freezePositionX, freezePositionY, freezePositionZ);
            setVelocity(velocity() + dv);
            break;
        }
    }
    WakeUp();
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force: torque_ += torque; break;
        case ForceMode::Acceleration: angularAcceleration_ += torque; break;
        case ForceMode::Impulse:
            if (state_ && state_->body) {
                const btRigidBody& b = *state_->body;
                // The world-space inverse inertia turns the impulse into a change of spin. Frozen
                // axes are masked afterwards, because the tensor can spread torque about one axis
                // onto others.
                const Vec3 dw = ToVec3(b.getInvInertiaTensorWorld() * ToBt(torque));
                setAngularVelocity(angularVelocity() + Mask(dw, freezeRotationX, freezeRotationY, freezeRotationZ));
            } else {
                // Without a body there is no inertia tensor to divide by, so the impulse itself is
                // kept rather than a spin.
                pendingAngularImpulse_ += Mask(torque, freezeRotationX, freezeRotationY, freezeRotationZ);
            }
            break;
        case ForceMode::VelocityChange:
            setAngularVelocity(angularVelocity() + Mask(torque, freezeRotationX, freezeRotationY, freezeRotationZ));
            break;
    }
    WakeUp();
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    AddForce(force, mode);
    // The lever arm runs from the centre of mass, so a force through it adds no torque. Force (0,
    // 0, 10) applied 1 along x gives torque (0, -10, 0).
    AddTorque(glm::cross(worldPoint - worldCenterOfMass(), force), mode);
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) { AddForce(rotation() * localForce, mode); }

void Rigidbody::AddRelativeTorque(Vec3 localTorque, ForceMode mode) { AddTorque(rotation() * localTorque, mode); }

void Rigidbody::MovePosition(Vec3 worldPosition) {
    // A later call replaces an earlier target. The transform's pose at the time of asking is
    // stored too, in fields shared with MoveRotation, so the latest of either call sets them.
    movePosition_ = worldPosition;
    hasMovePosition_ = true;
    moveAskedAtPosition_ = transform().position();
    moveAskedAtRotation_ = transform().rotation();
}

void Rigidbody::MoveRotation(Quat worldRotation) {
    moveRotation_ = worldRotation;
    hasMoveRotation_ = true;
    moveAskedAtPosition_ = transform().position();
    moveAskedAtRotation_ = transform().rotation();
}

// A transform set by game code since the last step is where the body is going to be: it
// counts at once, so a move asked for after a teleport starts from there.
bool Rigidbody::TeleportPending() const {
    // Exact comparison, so even a tiny change counts. Callers must have checked state_ first.
    return transform().position() != state_->syncedPosition || transform().rotation() != state_->syncedRotation;
}

Vec3 Rigidbody::position() const {
    if (!state_ || !state_->body || TeleportPending()) return transform().position();
    // Bullet places a body by its centre of mass, so the inverse frame leads back to the object's
    // origin: body at (0, 5, 0), unrotated, with a centre of mass offset of (0, 1, 0), gives (0,
    // 4, 0).
    const btTransform pose = state_->body->getWorldTransform() * state_->centerOfMassFrame.inverse();
    return ToVec3(pose.getOrigin());
}

Quat Rigidbody::rotation() const {
    if (!state_ || !state_->body || TeleportPending()) return transform().rotation();
    const btTransform pose = state_->body->getWorldTransform() * state_->centerOfMassFrame.inverse();
    return ToQuat(pose.getRotation());
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (state_ && state_->body) return ToVec3(state_->body->getCenterOfMassPosition());
    // With no body to ask, an automatic centre of mass is taken to be the object's origin.
    return transform().TransformPoint(automaticCenterOfMass ? Vec3(0.f) : centerOfMass);
}

void Rigidbody::setUseGravity(bool on) {
    useGravity = on;
    // A sleeping body would otherwise hang still after gravity is turned on.
    WakeUp();
}

void Rigidbody::setIsKinematic(bool on) { isKinematic = on; }

unsigned Rigidbody::constraints() const {
    using namespace RigidbodyConstraints;
    return (freezePositionX ? FreezePositionX : 0) | (freezePositionY ? FreezePositionY : 0) |
           (freezePositionZ ? FreezePositionZ : 0) | (freezeRotationX ? FreezeRotationX : 0) |
           (freezeRotationY ? FreezeRotationY : 0) | (freezeRotationZ ? FreezeRotationZ : 0);
}

void Rigidbody::setConstraints(unsigned bits) {
    using namespace RigidbodyConstraints;
    // All six flags are overwritten, so a bit left out unfreezes its axis.
    freezePositionX = bits & FreezePositionX;
    freezePositionY = bits & FreezePositionY;
    freezePositionZ = bits & FreezePositionZ;
    freezeRotationX = bits & FreezeRotationX;
    freezeRotationY = bits & FreezeRotationY;
    freezeRotationZ = bits & FreezeRotationZ;
}

void Rigidbody::WakeUp() {
    // Only a sleeping body is touched. The state it gets keeps Bullet from putting it to sleep by
    // itself, so it stays awake until Sleep is called.
    if (state_ && state_->body && state_->body->getActivationState() == ISLAND_SLEEPING)
        state_->body->forceActivationState(DISABLE_DEACTIVATION);
}

void Rigidbody::Sleep() {
    if (!state_ || !state_->body || isKinematic) return;
    state_->body->setLinearVelocity(btVector3(0, 0, 0));
    state_->body->setAngularVelocity(btVector3(0, 0, 0));
    // Forced, because Bullet's plain setter ignores a change while deactivation is disabled.
    // Velocities are cleared first so that no old motion resumes on waking.
    state_->body->forceActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const {
    return state_ && state_->body && state_->body->getActivationState() == ISLAND_SLEEPING;
}

RL_REGISTER_COMPONENT(Rigidbody)

}  // namespace rl

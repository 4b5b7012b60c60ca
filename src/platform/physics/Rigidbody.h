#pragma once
// A simulated body. Its shape is made of the colliders on its object and on children that
// have no nearer Rigidbody. A dynamic body writes its pose into the transform after each
// physics step; setting the transform from game code teleports it (velocities are kept).
//
// Centre of mass: with automaticCenterOfMass the volume-weighted centroid of the solid
// colliders (the object origin when there are none); otherwise `centerOfMass`, a point in
// the object's local space. The inertia tensor comes from the colliders' volumes.
//
// Bodies never fall asleep by themselves (torques must act on a body that stood still);
// Sleep() puts one to sleep until something touches it or game code acts on it.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class PhysicsWorld;

enum class ForceMode {
    Force,           // continuous, over the next step, uses mass (N, N·m)
    Acceleration,    // continuous, ignores mass (m/s², rad/s²)
    Impulse,         // at once, uses mass (N·s)
    VelocityChange,  // at once, ignores mass (m/s, rad/s)
};

// Bits for Rigidbody::setConstraints; axes are world axes.
namespace RigidbodyConstraints {
inline constexpr unsigned None = 0;
inline constexpr unsigned FreezePositionX = 1u << 1;
inline constexpr unsigned FreezePositionY = 1u << 2;
inline constexpr unsigned FreezePositionZ = 1u << 3;
inline constexpr unsigned FreezeRotationX = 1u << 4;
inline constexpr unsigned FreezeRotationY = 1u << 5;
inline constexpr unsigned FreezeRotationZ = 1u << 6;
inline constexpr unsigned FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr unsigned FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr unsigned FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
    RL_COMPONENT(Rigidbody)
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1.f;  // kg
    float drag = 0.f;  // per second: each step scales velocity by 1 / (1 + dt·drag)
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;  // moved by its transform or MovePosition; pushes, is not pushed
    bool automaticCenterOfMass = true;
    Vec3 centerOfMass{0.f};  // local; used when automaticCenterOfMass is off
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    template <class V>
    void Fields(V& v) {
        v("mass", mass);
        v("drag", drag);
        v("angularDrag", angularDrag);
        v("useGravity", useGravity);
        v("isKinematic", isKinematic);
        v("automaticCenterOfMass", automaticCenterOfMass);
        v("centerOfMass", centerOfMass);
        v("freezePositionX", freezePositionX);
        v("freezePositionY", freezePositionY);
        v("freezePositionZ", freezePositionZ);
        v("freezeRotationX", freezeRotationX);
        v("freezeRotationY", freezeRotationY);
        v("freezeRotationZ", freezeRotationZ);
    }

    // World-space velocities; angular in radians per second.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    // Velocity of the body at a world point, rotation included.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);

    // The body is placed there at the next step and goes on colliding; a kinematic body
    // moves there with the matching velocity, so it pushes what is in the way. Setting the
    // transform after asking for a move, before the step, puts the body where the transform
    // says and drops the move: the later instruction wins.
    void MovePosition(Vec3 worldPosition);
    void MoveRotation(Quat worldRotation);

    // The body's pose (of the object origin, not the centre of mass).
    Vec3 position() const;
    Quat rotation() const;
    Vec3 worldCenterOfMass() const;

    void setMass(float kg) { mass = kg; }
    void setDrag(float d) { drag = d; }
    void setAngularDrag(float d) { angularDrag = d; }
    void setUseGravity(bool on);
    void setIsKinematic(bool on);
    unsigned constraints() const;
    void setConstraints(unsigned bits);  // RigidbodyConstraints

    void WakeUp();
    void Sleep();
    bool IsSleeping() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    bool TeleportPending() const;
    struct State;
    std::unique_ptr<State> state_;
    PhysicsWorld* world_ = nullptr;
    bool live_ = false;
    // Applied at the next step.
    Vec3 force_{0.f}, acceleration_{0.f}, torque_{0.f}, angularAcceleration_{0.f};
    // Held while there is no Bullet body yet.
    Vec3 pendingVelocity_{0.f}, pendingAngularVelocity_{0.f}, pendingAngularImpulse_{0.f};
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    Vec3 movePosition_{0.f};
    Quat moveRotation_ = IdentityQuat();
    Vec3 moveAskedAtPosition_{0.f};  // the transform's pose when the move was asked for
    Quat moveAskedAtRotation_ = IdentityQuat();
};

}  // namespace rl

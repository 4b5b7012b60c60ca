#pragma once
// Joints between the Rigidbody on their own object and `connectedBody` (the world when null).
// A joint takes the bodies' poses at the moment it first joins them as its rest pose; the
// anchor and axis are in the own object's local space. Jointed bodies do not collide with
// each other.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace rl {

class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Rigidbody* connectedBody = nullptr;
    Vec3 anchor{0.f};
    Vec3 axis{1.f, 0.f, 0.f};

    // True while the constraint is in the world.
    bool isJoined() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    template <class V>
    void JointFields(V& v) {
        v("connectedBody", connectedBody);
        v("anchor", anchor);
        v("axis", axis);
    }
    // The constraint between the own body and the connected one (or the world), each frame in
    // its body's centre-of-mass frame. The frame's column `axisColumn()` is the joint axis.
    virtual std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& own, btRigidBody& connected,
                                                              const btTransform& frameOwn,
                                                              const btTransform& frameConnected) const = 0;
    virtual int axisColumn() const = 0;
    // Limits changed since the constraint was made are pushed into it before each step.
    virtual void ApplyLimits(btTypedConstraint& constraint) const = 0;
    btTypedConstraint* constraint() const;

private:
    friend class PhysicsWorld;
    struct State;
    std::unique_ptr<State> state_;
    PhysicsWorld* world_ = nullptr;
    bool live_ = false;
    bool connectionLost_ = false;  // the connected body was destroyed: stay apart, not on the world
};

// One rotational degree of freedom about `axis`. The angle is the own body's rotation
// relative to the connected one, zero at the rest pose.
class HingeJoint : public Joint {
    RL_COMPONENT(HingeJoint)
public:
    bool useLimits = false;
    float minAngle = 0.f;  // degrees
    float maxAngle = 0.f;

    template <class V>
    void Fields(V& v) {
        JointFields(v);
        v("useLimits", useLimits);
        v("minAngle", minAngle);
        v("maxAngle", maxAngle);
    }
    // The current angle in degrees, 0 when not joined.
    float angle() const;

protected:
    std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& own, btRigidBody& connected,
                                                      const btTransform& frameOwn,
                                                      const btTransform& frameConnected) const override;
    int axisColumn() const override { return 2; }
    void ApplyLimits(btTypedConstraint& constraint) const override;
};

// A ball joint whose twist about `axis` and swing away from it are limited (a shoulder, a
// neck). swingSpan1 limits the swing about the frame's third axis, swingSpan2 about its
// second, twistSpan the twist; all half-angles in degrees.
class ConeTwistJoint : public Joint {
    RL_COMPONENT(ConeTwistJoint)
public:
    float swingSpan1 = 45.f;
    float swingSpan2 = 45.f;
    float twistSpan = 45.f;

    template <class V>
    void Fields(V& v) {
        JointFields(v);
        v("swingSpan1", swingSpan1);
        v("swingSpan2", swingSpan2);
        v("twistSpan", twistSpan);
    }

protected:
    std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& own, btRigidBody& connected,
                                                      const btTransform& frameOwn,
                                                      const btTransform& frameConnected) const override;
    int axisColumn() const override { return 0; }
    void ApplyLimits(btTypedConstraint& constraint) const override;
};

}  // namespace rl

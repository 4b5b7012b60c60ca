/*
 * Ties joint components to the PhysicsWorld and makes the Bullet constraint that fits each kind.
 * Awake registers the joint, and the world later calls MakeConstraint with both bodies and frames
 * once they are ready, then ApplyLimits right after and again on later preparations, so limits can
 * change while joined. The constraint belongs to the joint's state, which exists from registration
 * until the world forgets the joint.
 */
#include "platform/physics/Joints.h"

#include <glm/trigonometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/BulletBridge.h"
#include "platform/physics/PhysicsWorld.h"

namespace rl {

Joint::Joint() = default;

Joint::~Joint() {
    if (world_) world_->Forget(*this);
}

// Registration alone is not enough: the state is there from Awake on, the constraint only while
// the world has it joined.
bool Joint::isJoined() const { return state_ && state_->constraint; }

btTypedConstraint* Joint::constraint() const { return state_ ? state_->constraint.get() : nullptr; }

void Joint::Awake() {
    if (!world_) scene().System<PhysicsWorld>().Add(*this);
}

void Joint::OnEnable() {
    if (world_) live_ = true;  // joins once both bodies are in the world
}

void Joint::OnDisable() {
    live_ = false;
    if (world_) world_->JointDisabled(*this);
}

void Joint::OnDestroy() {
    if (world_) world_->Forget(*this);
}

// Bullet reads the hinge angle as the rotation of its first body relative to the second.
std::unique_ptr<btTypedConstraint> HingeJoint::MakeConstraint(btRigidBody& own, btRigidBody& connected,
                                                              const btTransform& frameOwn,
                                                              const btTransform& frameConnected) const {
    return std::make_unique<btHingeConstraint>(own, connected, frameOwn, frameConnected, false);
}

void HingeJoint::ApplyLimits(btTypedConstraint& constraint) const {
    // The cast relies on the world passing back the constraint that this joint's own
    // MakeConstraint returned.
    auto& hinge = static_cast<btHingeConstraint&>(constraint);
    if (useLimits) {
        hinge.setLimit(glm::radians(minAngle), glm::radians(maxAngle));
    } else {
        hinge.setLimit(1, -1);  // lower above upper: free
    }
}

float HingeJoint::angle() const {
    // A null constraint stays null through the cast, so an unjoined hinge falls through to 0.
    auto* hinge = static_cast<btHingeConstraint*>(constraint());
    return hinge ? glm::degrees(float(hinge->getHingeAngle())) : 0.f;
}

std::unique_ptr<btTypedConstraint> ConeTwistJoint::MakeConstraint(btRigidBody& own, btRigidBody& connected,
                                                                  const btTransform& frameOwn,
                                                                  const btTransform& frameConnected) const {
    return std::make_unique<btConeTwistConstraint>(own, connected, frameOwn, frameConnected);
}

void ConeTwistJoint::ApplyLimits(btTypedConstraint& constraint) const {
    // Bullet takes half-angles in radians: a span of 45 degrees goes in as about 0.785 and allows
    // that much to either side.
    static_cast<btConeTwistConstraint&>(constraint)
        .setLimit(glm::radians(swingSpan1), glm::radians(swingSpan2), glm::radians(twistSpan));
}

RL_REGISTER_COMPONENT(HingeJoint)
RL_REGISTER_COMPONENT(ConeTwistJoint)

}  // namespace rl

/*
 * Solves three kinds of constraint into world positions and rotations. Aim and two-bone share
 * RotationFromAxes, which builds one frame from local axes and one from the wanted world
 * directions and returns the turn between them. The limb solver places the joint with the law of
 * cosines before it turns the bones. A missing target or source leaves the pose as it is.
 */
#include "platform/anim/Constraints.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

constexpr float kTiny = 1e-6f;

Vec3 SafeNormalize(Vec3 v, Vec3 fallback) {
    const float len = glm::length(v);
    return len > kTiny ? v / len : fallback;
}

// Any unit vector at right angles to v.
Vec3 AnyPerpendicular(Vec3 v) {
    // Crossing v with an axis almost parallel to it would give nearly zero length, so kRight is
    // used only while v is well away from it.
    const Vec3 other = std::fabs(v.x) < 0.9f ? kRight : kUp;
    return glm::normalize(glm::cross(v, other));
}

// An orthonormal frame whose first axis is `aim` and second as close to `up` as it can be.
glm::mat3 Frame(Vec3 aim, Vec3 up) {
    const Vec3 a = SafeNormalize(aim, kForward);
    Vec3 u = up - a * glm::dot(up, a);
    u = SafeNormalize(u, AnyPerpendicular(a));
    return glm::mat3(a, u, glm::cross(a, u));
}

}  // namespace

Quat RotationFromAxes(Vec3 localAim, Vec3 localUp, Vec3 worldAim, Vec3 worldUp) {
    const glm::mat3 local = Frame(localAim, localUp);
    const glm::mat3 world = Frame(worldAim, worldUp);
    // The frames are orthonormal, so the transpose serves as the inverse.
    return glm::normalize(glm::quat_cast(world * glm::transpose(local)));
}

void AimConstraint::Solve() {
    Transform& t = constrained ? *constrained : transform();
    if (!target) return;
    const Vec3 up = worldUpObject ? worldUpObject->rotation() * worldUpAxis : kUp;
    t.setRotation(RotationFromAxes(aimAxis, upAxis, target->position() - t.position(), up));
}

void TwoBoneIKConstraint::Solve() {
    if (!root || !mid || !tip || !target) return;
    // The parent's scale brings the local offset to world units, to match the distance to the
    // target.
    const float upper = glm::length(mid->localPosition() * mid->parent()->lossyScale());
    const float lower = glm::length(tip->localPosition() * tip->parent()->lossyScale());
    if (upper < kTiny || lower < kTiny) return;

    const Vec3 start = root->position();
    const Vec3 toTarget = target->position() - start;
    const Vec3 dir = SafeNormalize(toTarget, root->rotation() * glm::normalize(mid->localPosition()));
    // Keep the reach inside what the two bones can make, short of fully straight.
    const float reach = std::clamp(glm::length(toTarget), std::fabs(upper - lower) + 1e-4f, upper + lower - 1e-4f);

    // The side the joint bends toward: the hint's, else the joint's current side.
    const Vec3 pole = (hint ? hint->position() : mid->position()) - start;
    Vec3 side = pole - dir * glm::dot(pole, dir);
    // With the pole on the line to the target there is no side to read, so the hinge axis supplies
    // one.
    if (glm::length(side) < kTiny) side = root->rotation() * glm::cross(hingeAxis, glm::normalize(mid->localPosition()));
    side = SafeNormalize(side - dir * glm::dot(side, dir), AnyPerpendicular(dir));

    // Gives the angle at the root: bones 3 and 4 with reach 5 make (9 + 25 - 16) / 30 = 0.6, so
    // the joint lies 1.8 along dir and 2.4 to the side.
    const float cosA = std::clamp((upper * upper + reach * reach - lower * lower) / (2.f * upper * reach), -1.f, 1.f);
    const Vec3 joint = start + dir * (upper * cosA) + side * (upper * std::sqrt(1.f - cosA * cosA));
    const Vec3 end = start + dir * reach;
    const Vec3 hingeWorld = glm::cross(side, dir);

    // Root before mid before tip: turning a parent carries its children along and would spoil a
    // world rotation set on them earlier.
    root->setRotation(RotationFromAxes(mid->localPosition(), hingeAxis, joint - start, hingeWorld));
    mid->setRotation(RotationFromAxes(tip->localPosition(), hingeAxis, end - joint, hingeWorld));
    if (copyTargetRotation) tip->setRotation(target->rotation());
}

void ParentConstraint::Solve() {
    if (!source) return;
    const Quat r = source->rotation();
    transform().SetPositionAndRotation(source->position() + r * positionOffset, r * EulerToQuat(rotationOffset));
}

RL_REGISTER_COMPONENT(AimConstraint)
RL_REGISTER_COMPONENT(TwoBoneIKConstraint)
RL_REGISTER_COMPONENT(ParentConstraint)

}  // namespace rl

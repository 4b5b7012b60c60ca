/*
 * Keeps three positions apart: the last raw report, a target that runs on from it, and the drawn
 * pose chasing that target. AddSample derives the velocity from successive raw reports, and Update
 * spends it for a limited time.
 */
#include "platform/net/TransformSmoother.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/net/NetChecks.h"

namespace rl {

bool TransformSmoother::AddSample(Vec3 position, Quat rotation, float secondsSinceLast) {
    if (!IsFinite(position) || !IsUsableRotation(rotation) || !std::isfinite(secondsSinceLast)) return false;
    rotation = glm::normalize(rotation);
    if (!hasPose_ || glm::length(position - position_) > settings_.teleportDistance) {
        position_ = target_ = reported_ = position;
        rotation_ = targetRotation_ = rotation;
        velocity_ = Vec3(0.f);
        hasPose_ = true;
        sinceSample_ = 0.f;
        return true;
    }
    // Reports arriving almost together would divide by nearly zero, so the previous velocity is
    // kept.
    if (secondsSinceLast > 1e-3f) {
        // From report to report: the drawn target has run on since the last one.
        Vec3 v = (position - reported_) / secondsSinceLast;
        const float speed = glm::length(v);
        // Scaling keeps the direction: 6 m in 0.02 s is 300 m/s, halved to 150 by default.
        if (speed > settings_.maxSpeed) v *= settings_.maxSpeed / speed;
        velocity_ = v;
    }
    target_ = reported_ = position;
    targetRotation_ = rotation;
    sinceSample_ = 0.f;
    return true;
}

void TransformSmoother::Update(float dt) {
    if (!hasPose_ || !(dt > 0.f) || !std::isfinite(dt)) return;
    // The reported pose itself moves on at the owner's speed for a short while.
    const float runOn = std::clamp(settings_.maxExtrapolation - sinceSample_, 0.f, dt);
    target_ += velocity_ * runOn;
    sinceSample_ += dt;
    position_ += velocity_ * runOn;
    // The exponential makes the closing independent of frame rate: two short frames leave the same
    // share of a gap as one twice as long.
    const float follow = 1.f - std::exp(-settings_.followRate * dt);
    position_ += (target_ - position_) * follow;
    const float turn = 1.f - std::exp(-settings_.rotationRate * dt);
    rotation_ = glm::normalize(glm::slerp(rotation_, targetRotation_, turn));
}

}  // namespace rl

#include "platform/net/TransformSmoother.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/net/NetChecks.h"

namespace rl {

bool TransformSmoother::AddSample(Vec3 position, Quat rotation, float secondsSinceLast, float ageSeconds) {
    if (!IsFinite(position) || !IsUsableRotation(rotation) || !std::isfinite(secondsSinceLast)) return false;
    rotation = glm::normalize(rotation);
    const float lead = std::isfinite(ageSeconds) ? std::clamp(ageSeconds, 0.f, settings_.maxLead) : 0.f;
    // From report to report: the owner's speed (reports bunched by jitter can suggest any speed).
    Vec3 v = velocity_;
    bool jumped = false;
    if (hasPose_ && secondsSinceLast > 1e-3f) {
        v = (position - reported_) / secondsSinceLast;
        const float speed = glm::length(v);
        jumped = speed > settings_.maxSpeed;
        if (jumped) v *= settings_.maxSpeed / speed;
    }
    if (!hasPose_ || glm::length(position + v * lead - position_) > settings_.teleportDistance) {
        // Taken at once. After a mere gap in the reports (a partitioned link) the owner's speed
        // still holds; after a jump no speed is known.
        velocity_ = hasPose_ && !jumped && lead > 0.f ? v : Vec3(0.f);
        position_ = target_ = position + velocity_ * lead;
        reported_ = position;
        rotation_ = targetRotation_ = rotation;
        hasPose_ = true;
        sinceSample_ = 0.f;
        return true;
    }
    if (secondsSinceLast > 1e-3f) velocity_ = v;
    reported_ = position;
    target_ = position + velocity_ * lead;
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
    const float follow = 1.f - std::exp(-settings_.followRate * dt);
    position_ += (target_ - position_) * follow;
    const float turn = 1.f - std::exp(-settings_.rotationRate * dt);
    rotation_ = glm::normalize(glm::slerp(rotation_, targetRotation_, turn));
}

}  // namespace rl

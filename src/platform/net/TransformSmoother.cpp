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
    // A report far from where the last one and the owner's speed put it is a jump (a respawn, a
    // teleport), taken at once; the drawn pose is not the measure, as it runs ahead by the lead.
    const float since = std::max(secondsSinceLast, 0.f);
    if (!hasPose_ || glm::length(position - (reported_ + velocity_ * since)) > settings_.teleportDistance) {
        position_ = target_ = reported_ = position;
        rotation_ = targetRotation_ = rotation;
        velocity_ = Vec3(0.f);
        recent_.assign(1, {0.f, position});
        clock_ = 0.f;
        hasPose_ = true;
        sinceSample_ = 0.f;
        return true;
    }
    // The owner's speed over the last reports: from one to the next, a link's jitter can make any
    // speed of them.
    if (secondsSinceLast > 1e-3f) {
        clock_ += secondsSinceLast;
        while (recent_.size() > 1 && clock_ - recent_[1].first >= settings_.speedWindow) recent_.pop_front();
        Vec3 v = (position - recent_.front().second) / std::max(clock_ - recent_.front().first, 1e-3f);
        const float speed = glm::length(v);
        if (speed > settings_.maxSpeed) v *= settings_.maxSpeed / speed;
        velocity_ = v;
        recent_.emplace_back(clock_, position);
    }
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
    // The exponential makes the closing independent of frame rate: two short frames leave the same
    // share of a gap as one twice as long.
    const float follow = 1.f - std::exp(-settings_.followRate * dt);
    position_ += (target_ - position_) * follow;
    const float turn = 1.f - std::exp(-settings_.rotationRate * dt);
    rotation_ = glm::normalize(glm::slerp(rotation_, targetRotation_, turn));
}

}  // namespace rl

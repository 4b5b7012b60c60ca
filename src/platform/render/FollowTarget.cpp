#include "platform/render/FollowTarget.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"

namespace rl {

void FollowTarget::LateUpdate() {
    if (!target) return;
    const Vec3 wanted = target->position() + offset;
    // Frame-rate independent easing: the same share of the gap closes per second at any frame time.
    const float t = followRate <= 0.f ? 1.f : 1.f - std::exp(-followRate * time().deltaTime);
    transform().setPosition(transform().position() + (wanted - transform().position()) * t);
    transform().LookAt(target->position() + lookOffset);
}

RL_REGISTER_COMPONENT(FollowTarget)

}  // namespace rl

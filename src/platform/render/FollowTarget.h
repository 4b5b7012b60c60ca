#pragma once
// Keeps an object (usually a camera) at an offset from a target and looking at it, easing
// toward its place so the view does not jitter with the target's physics.
#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class FollowTarget : public Component {
    RL_COMPONENT(FollowTarget)
    Transform* target = nullptr;
    Vec3 offset{0.f, 2.f, -6.f};    // world-space offset from the target
    Vec3 lookOffset{0.f, 0.8f, 2.f};  // the point looked at, relative to the target
    float followRate = 6.f;         // per second; higher follows more tightly (0 snaps)

    void LateUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("offset", offset);
        v("lookOffset", lookOffset);
        v("followRate", followRate);
    }
};

}  // namespace rl

#pragma once
// How falls play out ("GAME SETTINGS/Falldown Setting SO"): how fast a fall speed decays,
// the chase camera's glide, and the pushes given to the crash bike and the ragdoll, all per
// unit of fall speed.
#include <memory>

#include "platform/core/ScriptableObject.h"

namespace rl {

class FalldownSettingSO : public ScriptableObject {
    RL_RESOURCE(FalldownSettingSO)
public:
    static constexpr const char* kPath = "GAME SETTINGS/Falldown Setting SO";
    static std::shared_ptr<FalldownSettingSO> GetLocalFile();

    float FalldownSpeedToZeroValue = 20.f;  // per second
    float Scale_FalldownCameraTowardSpeed = 0.f;
    float Scale_XeFalldownForwardForce = 0.f;
    float Scale_XeFalldownRightTorqueForce = 0.f;
    float Scale_XeFalldownUpTorqueForce = 0.f;
    float Scale_RagdollFalldownForwardForce = 0.f;
    float Scale_RagdollFalldownUpForce = 0.f;
    float Scale_RagdollFalldownRightTorqueForce = 0.f;

    template <class V>
    void Fields(V& v) {
        v("FalldownSpeedToZeroValue", FalldownSpeedToZeroValue);
        v("Scale_FalldownCameraTowardSpeed", Scale_FalldownCameraTowardSpeed);
        v("Scale_XeFalldownForwardForce", Scale_XeFalldownForwardForce);
        v("Scale_XeFalldownRightTorqueForce", Scale_XeFalldownRightTorqueForce);
        v("Scale_XeFalldownUpTorqueForce", Scale_XeFalldownUpTorqueForce);
        v("Scale_RagdollFalldownForwardForce", Scale_RagdollFalldownForwardForce);
        v("Scale_RagdollFalldownUpForce", Scale_RagdollFalldownUpForce);
        v("Scale_RagdollFalldownRightTorqueForce", Scale_RagdollFalldownRightTorqueForce);
    }
};

}  // namespace rl

#pragma once
// The ragdoll rider of the local player: thrown forward and up, and tumbled, by pushes on
// its main body that scale with its fall speed. The owning side decays the fall speed and
// streams it; a remote copy applies the streamed value.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/net/StreamValue.h"
#include "race/FalldownSettingSO.h"

namespace rl {

class RacerSetting;
class Rigidbody;

class FalldownRagdollObjectController : public Component {
    RL_COMPONENT(FalldownRagdollObjectController)
public:
    static constexpr const char* kTemplate = "Game Play Object/Falldown Rag Doll Object";
    static constexpr const char* kDestroyCall = "ReceiDestroyRagDollFalldown";
    // Tag on every part of a ragdoll; sound triggers ignore it.
    static constexpr const char* kRagdollTag = "Rag doll";

    RacerSetting* racerSetting = nullptr;
    Rigidbody* rig = nullptr;  // the main body (torso), set in the template
    float FalldownSpeed = 0.f;
    std::shared_ptr<FalldownSettingSO> falldownSettingSO;

    // Networking seam, as on the crash bike.
    bool isMine = true;
    std::function<void(std::string_view call)> sendRemoteCall;

    void SetFalldownSpeed(float speed) { FalldownSpeed = speed; }
    void destroyObject();
    void ReceiDestroyRagDollFalldown();

    bool isOwningSide() const;

    // State stream: FalldownSpeed (float).
    StreamValues WriteStream() const;
    bool ReadStream(const StreamValues& values);

    // The three pushes of one physics step for fall speed s; shared with the computer
    // rider's ragdoll.
    static void ApplyPushes(Rigidbody& body, float s, const FalldownSettingSO& settings);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("racerSetting", racerSetting);
        v("rig", rig);
        v("FalldownSpeed", FalldownSpeed);
        v("falldownSettingSO", falldownSettingSO);
    }
};

}  // namespace rl

#pragma once
// The ragdoll rider of the local player: thrown forward and up, and tumbled, by pushes on
// its main body that scale with its fall speed. The owning side decays the fall speed and
// streams it; a remote copy applies the streamed value.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/net/StreamValue.h"
#include "race/FalldownSettingSO.h"

namespace rl {

class GameObject;
class RacerSetting;
class Rigidbody;

// A clothing piece worn over two or more parts of the ragdoll (both gloves, the sleeves of a
// shirt): the rider appearance shows or hides `piece`, its twin on another part follows.
struct RagdollPieceTwin {
    GameObject* piece = nullptr;
    GameObject* twin = nullptr;

    template <class V>
    void Fields(V& v) {
        v("piece", piece);
        v("twin", twin);
    }
};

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
    std::vector<RagdollPieceTwin> pieceTwins;

    // Networking seam, as on the crash bike.
    bool isMine = true;
    std::function<void(std::string_view call)> sendRemoteCall;

    // Held to at most FalldownObject::kMaxFalldownSpeed, as on the crash bike.
    void SetFalldownSpeed(float speed);
    void destroyObject();
    void ReceiDestroyRagDollFalldown();

    bool isOwningSide() const;

    // State stream: FalldownSpeed (float); read as on the crash bike.
    StreamValues WriteStream() const;
    bool ReadStream(const StreamValues& values);

    // The three pushes of one physics step for fall speed s; shared with the computer
    // rider's ragdoll.
    static void ApplyPushes(Rigidbody& body, float s, const FalldownSettingSO& settings);
    // Each twin shown exactly when its piece is.
    static void MatchTwins(const std::vector<RagdollPieceTwin>& twins);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("racerSetting", racerSetting);
        v("rig", rig);
        v("FalldownSpeed", FalldownSpeed);
        v("falldownSettingSO", falldownSettingSO);
        v("pieceTwins", pieceTwins);
    }
};

}  // namespace rl

#pragma once
// The computer rider's ragdoll: the same pushes as the player's, dressed in the profile's
// outfit, and one crash sound the first time its trigger meets something solid that is not
// part of itself.
#include <memory>
#include <string>
#include <vector>

#include "economy/AiProfile.h"
#include "platform/core/Component.h"
#include "race/FalldownRagdollObjectController.h"
#include "race/FalldownSettingSO.h"

namespace rl {

class AudioSource;
class RacerSetting;
class Rigidbody;

class AiFalldownRagDollObjectController : public Component {
    RL_COMPONENT(AiFalldownRagDollObjectController)
public:
    static constexpr const char* kTemplate = "Game Play Object/AI Falldown Rag Doll Object";

    RacerSetting* racerSetting = nullptr;
    Rigidbody* rig = nullptr;  // the main body (torso), set in the template
    float FalldownSpeed = 0.f;
    std::shared_ptr<FalldownSettingSO> falldownSettingSO;
    AudioSource* audioSource = nullptr;
    std::vector<std::string> crashSoundClips;
    float CrashAudioPlayTime = 0.5f;
    float crashPlayTime = 0.f;  // never counted down: one crash sound per ragdoll
    std::vector<RagdollPieceTwin> pieceTwins;

    // Dresses it in the profile's outfit.
    void KhoiTao(const AiProfile& aiProfile);
    // Held to at most FalldownObject::kMaxFalldownSpeed, as for the player's.
    void SetFalldownSpeed(float speed);
    void destroyObject();

    int crashSoundsPlayed() const { return crashSoundsPlayed_; }

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;

    template <class V>
    void Fields(V& v) {
        v("racerSetting", racerSetting);
        v("rig", rig);
        v("FalldownSpeed", FalldownSpeed);
        v("falldownSettingSO", falldownSettingSO);
        v("audioSource", audioSource);
        v("crashSoundClips", crashSoundClips);
        v("CrashAudioPlayTime", CrashAudioPlayTime);
        v("crashPlayTime", crashPlayTime);
        v("pieceTwins", pieceTwins);
    }

private:
    int crashSoundsPlayed_ = 0;
};

}  // namespace rl

#pragma once
// The computer rider's crash bike: the same pushes and fall-offs as the player's, and a
// crash sound when it hits something (one per new impact; while contacts overlap, at most
// one per CrashAudioPlayTime seconds).
#include <memory>
#include <string>
#include <vector>

#include "economy/AiProfile.h"
#include "platform/core/Component.h"
#include "race/FalldownSettingSO.h"

namespace rl {

class AudioSource;
class Rigidbody;
class SkinSetting;
class XeSkinLoader;

class AiFalldownObject : public Component {
    RL_COMPONENT(AiFalldownObject)
public:
    static constexpr const char* kTemplate = "Game Play Object/AI Falldown Xe Object";

    Rigidbody* rig = nullptr;
    XeSkinLoader* xeSkinLoader = nullptr;
    SkinSetting* skinSetting = nullptr;
    float FalldownSpeed = 0.f;
    float Rpm = 0.f;
    AudioSource* audioSource = nullptr;
    std::vector<std::string> crashSoundClips;
    float CrashAudioPlayTime = 0.5f;
    float crashPlayTime = 0.f;
    std::shared_ptr<FalldownSettingSO> falldownSettingSO;

    // The profile's bike in its paint.
    void KhoiTao(const AiProfile& aiProfile);
    void SetRPM(float rpm) { Rpm = rpm; }
    // Held to at most FalldownObject::kMaxFalldownSpeed, as for the player's.
    void SetFalldownSpeed(float speed);
    void destroyObject();

    // Crash sounds played so far, for tools and tests.
    int crashSoundsPlayed() const { return crashSoundsPlayed_; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

    template <class V>
    void Fields(V& v) {
        v("rig", rig);
        v("xeSkinLoader", xeSkinLoader);
        v("skinSetting", skinSetting);
        v("FalldownSpeed", FalldownSpeed);
        v("Rpm", Rpm);
        v("audioSource", audioSource);
        v("crashSoundClips", crashSoundClips);
        v("CrashAudioPlayTime", CrashAudioPlayTime);
        v("crashPlayTime", crashPlayTime);
        v("falldownSettingSO", falldownSettingSO);
    }

private:
    int touching_ = 0;  // collider pairs in contact now
    int crashSoundsPlayed_ = 0;
};

}  // namespace rl

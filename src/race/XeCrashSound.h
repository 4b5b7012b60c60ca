#pragma once
// A random crash clip at a slightly random low pitch. PlayRanDom is public for scene events;
// with playOnCollisionEnter the object's own impacts (harder than minImpactSpeed along the
// contact normal) call it.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace rl {

class AudioSource;

class XeCrashSound : public Component {
    RL_COMPONENT(XeCrashSound)
public:
    static constexpr float kMinPitch = 0.7f;
    static constexpr float kMaxPitch = 0.9f;

    std::vector<std::string> crashClips;
    AudioSource* audioSource = nullptr;  // the one on this object, found when created
    bool playOnCollisionEnter = false;
    float minImpactSpeed = 0.f;  // m/s

    // Any clip of crashClips, every one drawable.
    void PlayRanDom();

    void Awake() override;
    void OnCollisionEnter(const Collision& collision) override;

    template <class V>
    void Fields(V& v) {
        v("crashClips", crashClips);
        v("audioSource", audioSource);
        v("playOnCollisionEnter", playOnCollisionEnter);
        v("minImpactSpeed", minImpactSpeed);
    }
};

}  // namespace rl

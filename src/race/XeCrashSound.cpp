/*
 * Plays one of several crash clips at a varied pitch, either on a direct call or from the object's
 * own collisions when that is switched on and the hit is hard enough.
 */
#include "race/XeCrashSound.h"

#include <glm/geometric.hpp>

#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/json/FieldIO.h"

namespace rl {

void XeCrashSound::Awake() {
    // A source set through the fields is kept.
    if (!audioSource) audioSource = GetComponent<AudioSource>();
}

void XeCrashSound::PlayRanDom() {
    if (!audioSource || crashClips.empty()) return;
    audioSource->clip = crashClips[size_t(Random::Range(0, int(crashClips.size())))];
    audioSource->pitch = Random::Range(kMinPitch, kMaxPitch);
    audioSource->Play();
}

void XeCrashSound::OnCollisionEnter(const Collision& collision) {
    if (!playOnCollisionEnter) return;
    // The sign only tells which way the normal points, so it is dropped. Sliding along a surface
    // gives about 0 however fast it is.
    if (std::abs(glm::dot(collision.relativeVelocity, collision.normal)) < minImpactSpeed) return;
    PlayRanDom();
}

RL_REGISTER_COMPONENT(XeCrashSound)

}  // namespace rl

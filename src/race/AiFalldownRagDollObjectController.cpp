/*
 * Pushes a ragdoll's main body on each physics step while its fall speed steps down to zero, and
 * sounds a crash at its first solid contact. KhoiTao dresses it through the RacerSetting that
 * Awake looks up, so without a template reference Awake has to come first. Pushes and twin
 * matching are shared with FalldownRagdollObjectController, but nothing here depends on network
 * ownership.
 */
#include "race/AiFalldownRagDollObjectController.h"

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/RacerSetting.h"
#include "race/FalldownObject.h"
#include "race/FalldownRagdollObjectController.h"

namespace rl {

void AiFalldownRagDollObjectController::Awake() {
    if (!racerSetting) racerSetting = gameObject().GetComponentInChildren<RacerSetting>();
    if (!audioSource) audioSource = GetComponent<AudioSource>();
    if (!falldownSettingSO) falldownSettingSO = FalldownSettingSO::GetLocalFile();
}

void AiFalldownRagDollObjectController::KhoiTao(const AiProfile& aiProfile) {
    if (racerSetting) racerSetting->setRacerSkin(aiProfile.racerSkinInformation);
    // The outfit decides which pieces are active, so the twins are matched after it; earlier, they
    // would copy the state from before the change.
    FalldownRagdollObjectController::MatchTwins(pieceTwins);
}

void AiFalldownRagDollObjectController::FixedUpdate() {
    if (!falldownSettingSO) return;
    if (rig) FalldownRagdollObjectController::ApplyPushes(*rig, FalldownSpeed, *falldownSettingSO);
    FalldownSpeed = StepToward(FalldownSpeed, 0.f, falldownSettingSO->FalldownSpeedToZeroValue * time().fixedDeltaTime);
}

// Its own limbs swing through the trigger and the fallen rider's box is a trigger too:
// neither is a crash.
void AiFalldownRagDollObjectController::OnTriggerEnter(Collider& other) {
    if (other.isTrigger || other.transform().IsChildOf(transform())) return;
    if (crashPlayTime > 0.f || crashSoundClips.empty()) return;
    crashPlayTime = CrashAudioPlayTime;
    ++crashSoundsPlayed_;
    if (!audioSource) return;
    // The upper bound is exclusive: three clips give index 0, 1 or 2, and an empty list has
    // already returned above.
    audioSource->clip = crashSoundClips[size_t(Random::Range(0, int(crashSoundClips.size())))];
    audioSource->Play();
}

void AiFalldownRagDollObjectController::SetFalldownSpeed(float speed) { FalldownSpeed = std::min(speed, FalldownObject::kMaxFalldownSpeed); }

void AiFalldownRagDollObjectController::destroyObject() { scene().Destroy(gameObject()); }

RL_REGISTER_COMPONENT(AiFalldownRagDollObjectController)

}  // namespace rl

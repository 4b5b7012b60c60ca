/*
 * Runs the bike left behind by a fallen computer rider: its body is pushed while the fall speed
 * decays, its rev reading runs down, and impacts play a crash sound with a minimum wait between
 * them. KhoiTao loads the skin and resets the revs and the wait, so the starting revs must be
 * given after it.
 */
#include "race/AiFalldownObject.h"

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/SkinSetting.h"
#include "presentation/XeSkinLoader.h"
#include "race/FalldownObject.h"

namespace rl {

void AiFalldownObject::Awake() {
    if (!xeSkinLoader) xeSkinLoader = gameObject().GetComponentInChildren<XeSkinLoader>();
    if (!rig) rig = GetComponent<Rigidbody>();
    if (!audioSource) audioSource = GetComponent<AudioSource>();
    if (!falldownSettingSO) falldownSettingSO = FalldownSettingSO::GetLocalFile();
}

void AiFalldownObject::KhoiTao(const AiProfile& aiProfile) {
    Rpm = 0.f;
    crashPlayTime = 0.f;
    if (!xeSkinLoader) {
        Log::Error("AiFalldownObject on '" + name() + "': no skin loader; the crash bike has no visual");
        return;
    }
    xeSkinLoader->LoadSkin(aiProfile.xeIndex, aiProfile.xeSkinIndex);
    skinSetting = xeSkinLoader->getSkinSetting();
}

void AiFalldownObject::Update() {
    const float dt = time().deltaTime;
    Rpm = StepToward(Rpm, 0.f, FalldownObject::kRpmFallOffPerSecond * dt);
    if (skinSetting) skinSetting->phanTramRPM = Rpm;
    crashPlayTime = StepToward(crashPlayTime, 0.f, dt);
}

void AiFalldownObject::FixedUpdate() {
    if (!falldownSettingSO) return;
    // The push uses the speed before this step's decay, so the first step acts at the full
    // starting speed. Without settings the speed does not decay at all.
    if (rig) FalldownObject::ApplyPushes(*rig, FalldownSpeed, *falldownSettingSO);
    FalldownSpeed = StepToward(FalldownSpeed, 0.f, falldownSettingSO->FalldownSpeedToZeroValue * time().fixedDeltaTime);
}

void AiFalldownObject::OnCollisionEnter(const Collision&) {
    // Counted before the early return, so that silent impacts still match their later exits.
    ++touching_;
    if (crashPlayTime > 0.f || crashSoundClips.empty()) return;
    crashPlayTime = CrashAudioPlayTime;
    ++crashSoundsPlayed_;
    if (!audioSource) return;
    audioSource->clip = crashSoundClips[size_t(Random::Range(0, int(crashSoundClips.size())))];
    audioSource->Play();
}

// The next impact may sound at once only when nothing is touching any more; while contacts
// overlap, the wait holds.
void AiFalldownObject::OnCollisionExit(const Collision&) {
    // The floor of 0 keeps an unmatched exit from upsetting later counts. With two contacts, the
    // first exit leaves 1 and the wait goes on; the second clears it.
    touching_ = std::max(0, touching_ - 1);
    if (touching_ == 0) crashPlayTime = 0.f;
}

// Only the upper end is limited. The rider's respawn countdown has its own clamp, so the two need
// not reach zero together.
void AiFalldownObject::SetFalldownSpeed(float speed) { FalldownSpeed = std::min(speed, FalldownObject::kMaxFalldownSpeed); }

void AiFalldownObject::destroyObject() { scene().Destroy(gameObject()); }

RL_REGISTER_COMPONENT(AiFalldownObject)

}  // namespace rl

/*
 * Drives the ragdoll from one number, its fall speed. Start picks the outfit, from the save for
 * the player's own ragdoll and from the match record for another player's, then FixedUpdate pushes
 * the main body. The owning side steps the speed down and WriteStream packs it; a remote copy
 * keeps pushing with the last value ReadStream accepted. ApplyPushes and MatchTwins are static and
 * use no ragdoll state, so they serve other components too.
 */
#include "race/FalldownRagdollObjectController.h"

#include <algorithm>
#include <cmath>

#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/RacerSetting.h"
#include "race/FalldownObject.h"
#include "race/GamePlayCanvasManager.h"

namespace rl {
namespace {

bool IsNetworkRace() {
    auto match = InMatchInformationSO::GetLocalFile();
    return match && match->networkType == NetworkType::NetworkRace;
}

RacerSkinInformation PlayerOutfit() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!saves) {
        Log::Error("FalldownRagdollObjectController: no save system in the scene; the ragdoll wears the default outfit");
        return {};
    }
    // The save system may hold no outfit record yet; that gives the default outfit without an
    // error.
    const auto& record = saves->racerSkinInformation();
    return record ? *record : RacerSkinInformation{};
}

}  // namespace

void FalldownRagdollObjectController::Awake() {
    if (!racerSetting) racerSetting = gameObject().GetComponentInChildren<RacerSetting>();
    if (!falldownSettingSO) falldownSettingSO = FalldownSettingSO::GetLocalFile();
}

void FalldownRagdollObjectController::SetFalldownSpeed(float speed) {
    FalldownSpeed = std::min(speed, FalldownObject::kMaxFalldownSpeed);
}

bool FalldownRagdollObjectController::isOwningSide() const { return !IsNetworkRace() || isMine; }

void FalldownRagdollObjectController::Start() {
    if (GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance)
        transform().SetParent(screen->gameplaySpawnTransform(), true);
    RacerSkinInformation outfit;
    if (!IsNetworkRace()) {
        gameObject().setName("Local falldown Rag doll object");
        outfit = PlayerOutfit();
    } else if (isMine) {
        gameObject().setName("Mine Network falldown Rag doll object");
        outfit = PlayerOutfit();
    } else {
        gameObject().setName("Oc Network falldown Rag doll object");
        // IsNetworkRace() was true to get here, so a match record exists and is used without a
        // check.
        outfit = InMatchInformationSO::GetLocalFile()->getOcRacerSkinInf();
    }
    if (racerSetting) racerSetting->setRacerSkin(outfit);
    // Must follow setRacerSkin, which may change which pieces are active. It runs even without a
    // RacerSetting, and then copies the template's own state.
    MatchTwins(pieceTwins);
}

void FalldownRagdollObjectController::MatchTwins(const std::vector<RagdollPieceTwin>& twins) {
    // Reads the piece's own active flag, so a hidden parent does not switch the twin off. Pairs
    // with either end unset are skipped.
    for (const RagdollPieceTwin& t : twins)
        if (t.piece && t.twin) t.twin->SetActive(t.piece->activeSelf());
}

// Unlike on the crash bike, the torque uses ForceMode::Force too, so changing the body's mass or
// inertia changes how far it flies and how fast it tumbles. The pushes are linear in s: a fall at
// 70 pushes seven times as hard as one at 10.
void FalldownRagdollObjectController::ApplyPushes(Rigidbody& body, float s, const FalldownSettingSO& settings) {
    body.AddForce(kForward * (s * settings.Scale_RagdollFalldownForwardForce), ForceMode::Force);
    body.AddForce(kUp * (s * settings.Scale_RagdollFalldownUpForce), ForceMode::Force);
    body.AddTorque(kRight * (s * settings.Scale_RagdollFalldownRightTorqueForce), ForceMode::Force);
}

void FalldownRagdollObjectController::FixedUpdate() {
    if (!falldownSettingSO) return;
    // Pushes with the speed as it stands before this step's decay; at zero all three pushes vanish
    // and only ordinary physics moves the body.
    if (rig) ApplyPushes(*rig, FalldownSpeed, *falldownSettingSO);
    if (isOwningSide())
        FalldownSpeed =
            StepToward(FalldownSpeed, 0.f, falldownSettingSO->FalldownSpeedToZeroValue * time().fixedDeltaTime);
}

StreamValues FalldownRagdollObjectController::WriteStream() const { return {FalldownSpeed}; }

bool FalldownRagdollObjectController::ReadStream(const StreamValues& values) {
    // An empty packet and a value of another type both end up as null here, so one test below
    // covers them.
    const float* speed = values.empty() ? nullptr : std::get_if<float>(&values[0]);
    if (!speed || !std::isfinite(*speed)) {
        Log::Error("FalldownRagdollObjectController on '" + name() + "': state stream needs a float fall speed; packet ignored");
        return false;
    }
    // A streamed 90 is stored as 70 and a streamed -5 as 0.
    FalldownSpeed = std::clamp(*speed, 0.f, FalldownObject::kMaxFalldownSpeed);
    return true;
}

void FalldownRagdollObjectController::destroyObject() {
    // A missing room link is only logged: the local ragdoll is destroyed either way.
    if (IsNetworkRace() && isMine) {
        if (sendRemoteCall) sendRemoteCall(kDestroyCall);
        else Log::Error("FalldownRagdollObjectController: online race without a room link; the other players keep their copy");
    }
    scene().Destroy(gameObject());
}

void FalldownRagdollObjectController::ReceiDestroyRagDollFalldown() { scene().Destroy(gameObject()); }

RL_REGISTER_COMPONENT(FalldownRagdollObjectController)

}  // namespace rl

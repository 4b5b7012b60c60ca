/*
 * Drives a crash bike from two numbers, its fall speed and its RPM. Start loads the bike's look,
 * FixedUpdate turns the fall speed into pushes, and Update hands the RPM to the skin. On the
 * owning side both numbers step down to zero and WriteStream packs them; elsewhere ReadStream
 * supplies them. The skin and the settings are optional at run time: without a skin the pushes
 * still work, and without settings the physics step does nothing.
 */
#include "race/FalldownObject.h"

#include <algorithm>
#include <cmath>

#include "economy/ChosenBikeInformation.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/SkinSetting.h"
#include "presentation/XeSkinLoader.h"
#include "race/GamePlayCanvasManager.h"

namespace rl {
namespace {

// With no match record loaded the race counts as local.
bool IsNetworkRace() {
    auto match = InMatchInformationSO::GetLocalFile();
    return match && match->networkType == NetworkType::NetworkRace;
}

}  // namespace

void FalldownObject::Awake() {
    if (!xeSkinLoader) xeSkinLoader = gameObject().GetComponentInChildren<XeSkinLoader>();
    if (!rig) rig = GetComponent<Rigidbody>();
    if (!falldownSettingSO) falldownSettingSO = FalldownSettingSO::GetLocalFile();
}

void FalldownObject::SetFalldownSpeed(float speed) { FalldownSpeed = std::min(speed, kMaxFalldownSpeed); }

bool FalldownObject::isOwningSide() const { return !IsNetworkRace() || isMine; }

void FalldownObject::Start() {
    if (GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance)
        transform().SetParent(screen->gameplaySpawnTransform(), true);
    LoadVisual();
}

void FalldownObject::LoadVisual() {
    int32_t xeIndex = 0, skinIndex = 0;
    if (!IsNetworkRace() || isMine) {
        gameObject().setName(IsNetworkRace() ? "Network Mine falldown object" : "Local falldown object");
        SaveLoadSystem* saves = SaveLoadSystem::Instance;
        if (!saves) {
            Log::Error("FalldownObject: no save system in the scene; the crash bike has no visual");
            return;
        }
        // If no chosen bike record is found, skinIndex stays 0 and the bike still loads with that
        // paint.
        xeIndex = saves->playerData().XeDangChon;
        if (ChosenBikeInformation* owned = saves->getCurrentChosenBikeInf()) skinIndex = owned->skinIndex();
    } else {
        gameObject().setName("Network Oc falldown object");
        // Reached only after IsNetworkRace() found a match record, which is why the pointer is
        // used without a check.
        auto match = InMatchInformationSO::GetLocalFile();
        xeIndex = match->getOcPlayerData().XeDangChon;
        skinIndex = match->getOcSkinIndex();
    }
    if (!xeSkinLoader) {
        Log::Error("FalldownObject on '" + name() + "': no skin loader; the crash bike has no visual");
        return;
    }
    xeSkinLoader->LoadSkin(xeIndex, skinIndex);
    skinSetting = xeSkinLoader->getSkinSetting();
}

void FalldownObject::Update() {
    // At 20000 per second, 10000 RPM is gone in half a second, whatever the frame rate.
    if (isOwningSide()) Rpm = StepToward(Rpm, 0.f, kRpmFallOffPerSecond * time().deltaTime);
    if (skinSetting) skinSetting->phanTramRPM = Rpm;
}

// The directions are fixed constants, not the body's own axes, so a tumbling bike keeps being
// shoved the same way. ForceMode::Force depends on the body's mass, while the Acceleration torques
// ignore its inertia.
void FalldownObject::ApplyPushes(Rigidbody& body, float s, const FalldownSettingSO& settings) {
    body.AddForce(kForward * (s * settings.Scale_XeFalldownForwardForce), ForceMode::Force);
    body.AddTorque(-kRight * (s * settings.Scale_XeFalldownRightTorqueForce), ForceMode::Acceleration);
    body.AddTorque(kUp * (s * settings.Scale_XeFalldownUpTorqueForce), ForceMode::Acceleration);
}

void FalldownObject::FixedUpdate() {
    if (!falldownSettingSO) return;
    // Pushing comes before the decay, so the first step uses the full speed that was set.
    if (rig) ApplyPushes(*rig, FalldownSpeed, *falldownSettingSO);
    if (!isOwningSide()) return;
    FalldownSpeed = StepToward(FalldownSpeed, 0.f, falldownSettingSO->FalldownSpeedToZeroValue * time().fixedDeltaTime);
    if (skinSetting) skinSetting->moveSpeed = FalldownSpeed;
}

StreamValues FalldownObject::WriteStream() const { return {FalldownSpeed, Rpm}; }

bool FalldownObject::ReadStream(const StreamValues& values) {
    const float* speed = values.size() > 0 ? std::get_if<float>(&values[0]) : nullptr;
    const float* rpm = values.size() > 1 ? std::get_if<float>(&values[1]) : nullptr;
    // Both values are checked before either is stored, so a bad RPM cannot leave a new speed
    // beside an old RPM.
    if (!speed || !rpm || !std::isfinite(*speed) || !std::isfinite(*rpm)) {
        Log::Error("FalldownObject on '" + name() + "': state stream needs two floats (fall speed, RPM); packet ignored");
        return false;
    }
    FalldownSpeed = std::clamp(*speed, 0.f, kMaxFalldownSpeed);
    Rpm = *rpm;
    return true;
}

void FalldownObject::destroyObject() {
    // Only the owner tells the others. ReceiDestroyXeFalldown destroys without sending, so the
    // call is not echoed round the room.
    if (IsNetworkRace() && isMine) {
        if (sendRemoteCall) sendRemoteCall(kDestroyCall);
        else Log::Error("FalldownObject: online race without a room link; the other players keep their copy");
    }
    scene().Destroy(gameObject());
}

void FalldownObject::ReceiDestroyXeFalldown() { scene().Destroy(gameObject()); }

RL_REGISTER_COMPONENT(FalldownObject)

}  // namespace rl

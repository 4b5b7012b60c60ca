/*
 * Rides the computer opponent: Update turns the race state into clutch, throttle, brake and
 * wheelie inputs, and FixedUpdate feeds them to XeController and then checks for a fall. KhoiTaoAI
 * has to run first, because nothing is driven while the state is Initialize. A fall replaces the
 * skin with crash objects and counts falldownSpeed down to zero, after which Respawn rebuilds the
 * visuals and riding resumes.
 */
#include "race/AiController.h"

#include <algorithm>

#include "economy/ChosenBikeInformation.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeInformationSO.h"
#include "physics/XeController.h"
#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/DongHoComponent.h"
#include "presentation/SkinSetting.h"
#include "presentation/XeSkinLoader.h"
#include "race/AiFalldownObject.h"
#include "race/AiFalldownRagDollObjectController.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/PlayerController.h"
#include "race/RiderCommon.h"
#include "race/TrackItemSetting.h"

namespace rl {
namespace {

const TrackItemSetting* CurrentTrack() {
    return GameController::Instance ? GameController::Instance->trackItemSetting : nullptr;
}

}  // namespace

void AiController::Awake() {
    if (!xeSkinLoader) xeSkinLoader = gameObject().GetComponentInChildren<XeSkinLoader>();
    if (!xeController) xeController = GetComponent<XeController>();
    if (!rig) rig = GetComponent<Rigidbody>();
    falldownSettingSO = FalldownSettingSO::GetLocalFile();
}

void AiController::KhoiTaoAI() {
    playerState = PlayerState::Initialize;
    if (const TrackItemSetting* track = CurrentTrack()) spawnTransform = track->OcSpawnTransform;
    if (auto match = InMatchInformationSO::GetLocalFile()) missionItem = match->missionItem;
    // The profile comes from the mission, so the mission is read first; the engine setup and the
    // visuals below both depend on the profile.
    aiProfile = missionItem.getAiProfile();
    if (xeController) xeController->KhoiTaoForAI(aiProfile);
    LoadVisuals();

    // Shift tests isWaitingToShift when it wakes, so clearing it here also makes a pending
    // up-shift end without changing gear.
    isWaitingToShift = isDeba = isBopCon = isTangGa = isBrake = false;
    isWheelieContinue = isAntiFalldown = isFalldown = false;
    tangGaTime = falldownSpeed = mineJourney = wheeliePower = 0.f;
    playerState = PlayerState::ReadyToPlay;
}

void AiController::LoadVisuals() {
    // Cleared up front because the loader destroys the old skin, and the early returns below must
    // not leave a pointer to it.
    skinSetting = nullptr;
    if (!xeSkinLoader) return;
    // Bike, rider and exhaust are only seen and heard; a run that shows nothing rides without them.
    if (scene().presentationCulled()) {
        xeSkinLoader->DestroyAll();
        return;
    }
    xeSkinLoader->LoadSkin(aiProfile.xeIndex, aiProfile.xeSkinIndex);
    skinSetting = xeSkinLoader->getSkinSetting();
    if (!skinSetting) return;
    skinSetting->KhoiTaoRacer(aiProfile.racerSkinInformation, false);
    // The rival sounds like the player's own bike with the player's upgrades.
    ExhoustSoundOnAbility sound;
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    ChosenBikeInformation* owned = saves ? saves->getCurrentChosenBikeInf() : nullptr;
    // The sound keeps its default value unless the catalogue bike, the owned bike and its ability
    // levels are all found.
    if (auto bike = CatalogueEntryFor(saves ? saves->playerData().XeDangChon : 0); bike && owned && owned->getAbilityVarible())
        sound = bike->exhoustSoundOnAbility.Ref_ExhoustSoundValue(*owned->getAbilityVarible());
    AudioListener* listener = PlayerController::Instance ? PlayerController::Instance->audioListener : nullptr;
    skinSetting->InstantiateExhoustSound(sound, listener ? listener : AudioListener::Current(), false);
    skinSetting->PlaySmokeVFX();
}

void AiController::Update() {
    if (!xeController) return;
    const float dt = time().deltaTime;
    // Comes before the state checks so the visual is still updated after the finish. It shows the
    // inputs chosen in the previous frame, since the switch below runs later.
    if (skinSetting && !skinSetting->isDestroyed()) {
        CopyDriveToVisual(*xeController, *skinSetting);
        skinSetting->isBopCon = isBopCon;
        skinSetting->isTangGa = isTangGa;
        skinSetting->isBrake = isBrake;
        skinSetting->wheeliePower = wheeliePower;
    }
    if (playerState == PlayerState::Done) {
        wheeliePower = 0.f;
        isBrake = true;
        isBopCon = false;
        isTangGa = false;
        return;
    }
    if (playerState != PlayerState::ReadyToPlay) return;
    const GameController* game = GameController::Instance;
    if (!game) return;
    switch (game->gameControllerState) {
        case GameControllerState::ReadyToPlay:
            wheeliePower = 0.f;
            isBrake = false;
            isBopCon = true;
            isTangGa = false;
            break;
        case GameControllerState::WaitingLight:
            tangGaTime += dt;
            isBrake = false;
            isBopCon = true;
            wheeliePower = StepToward(wheeliePower, 1.f, 5.f * dt);
            // The throttle is open whenever the profile's curve is above 0 at the time spent under
            // the lights so far. Other transmissions never blip.
            isTangGa = xeController->engineOption.engineProperties().tranmissionType() == TranmissionType::Manual &&
                       aiProfile.XocGaOnTime.Evaluate(tangGaTime) > 0.f;
            break;
        case GameControllerState::Fight:
            // Done on the first Fight frame only. A respawn does not clear isDeba, so the over-rev
            // is not given again after a fall.
            if (!isDeba) {
                xeController->SetOverflowToMax();
                isDeba = true;
            }
            isBopCon = false;
            if (isFalldown) {
                wheeliePower = 1.f;
                isTangGa = false;
                isBrake = true;
            } else {
                isTangGa = true;
                isBrake = false;
                WheelieControl(dt);
                AutoShift();
            }
            break;
        case GameControllerState::OutGameplay:
        case GameControllerState::Initialize: break;
    }
}

void AiController::WheelieControl(float dt) {
    const XeController& xe = *xeController;
    // Once the first up-shift is done, and while the angle is at most 20 and speed is rising,
    // power eases from 1 to 0.7 in about 0.2 s. Otherwise it returns to 1 much faster, in about
    // 0.03 s, so a lift past 20 is answered quickly.
    if (xe.wheelieAngle <= 20.f && isWheelieContinue && xe.deltaSpeed > 0.f) {
        wheeliePower = StepToward(wheeliePower, 0.7f, 1.5f * dt);
    } else {
        wheeliePower = StepToward(wheeliePower, 1.f, 10.f * dt);
    }
    // FixedUpdate reads this flag and zeroes the body's velocity while it is set.
    isAntiFalldown = xe.wheelieAngle > 60.f;
}

void AiController::AutoShift() {
    const XeController& xe = *xeController;
    if (xe.engineOption.engineProperties().tranmissionType() != TranmissionType::Manual) return;
    // The revs can stay above 95% during the whole delay, so without the waiting flag a new Shift
    // would start every frame. In top gear, say 6 of 6, there is nothing left to shift to.
    if (isWaitingToShift || xe.CurrentGear >= xe.engineOption.gearLength() || xe.PhanTramRPM < 0.95f) return;
    isWaitingToShift = true;
    shiftWaitingTimes = aiProfile.shiftDelayTimes;
    StartRoutine(Shift());
}

Routine AiController::Shift() {
    co_await WaitForSeconds{shiftWaitingTimes};  // a wait of 0 ends at the next frame
    if (!isWaitingToShift) co_return;            // a fall cancelled it
    xeController->UpGear();
    isWaitingToShift = false;
    // Stays set until a respawn or a new KhoiTaoAI, so WheelieControl holds full power before the
    // first up-shift.
    isWheelieContinue = true;
}

void AiController::FixedUpdate() {
    if (!xeController) return;
    XeController& xe = *xeController;
    // Computed ahead of the state checks so the HUD gets a value even during a fall. Without a
    // track or either line, the last value stays.
    if (const TrackItemSetting* track = CurrentTrack(); track && track->VachXuatPhatTransform && track->VachDichTransform)
        mineJourney = Journey(transform().position().z, track->VachXuatPhatTransform->position().z,
                              track->VachDichTransform->position().z);
    if (DongHoComponent* hud = DongHoComponent::Instance) hud->ocJourneyValue = mineJourney;
    if (playerState == PlayerState::Initialize) return;
    if (isFalldown) {
        // OnChay is skipped while down, so these values are written on each step instead; the
        // rider therefore resumes from standstill in first gear.
        xe.currentSpeed = 0.f;
        xe.loadRPM = 1000.f;
        xe.unloadRPM = 1000.f;
        xe.CurrentGear = 1;
        FalldownProcess();
        return;
    }
    // The fall check follows the drive step so that it judges the result of this step, not the
    // previous one.
    xe.OnChay(isBopCon, isTangGa, isBrake, wheeliePower, 0.f);
    FalldownCheck();
    if (isAntiFalldown && rig) rig->setVelocity(Vec3{0.f});
}

void AiController::OnCanVachDich() {
    if (playerState == PlayerState::Done) return;
    playerState = PlayerState::Done;
    if (GameController* game = GameController::Instance) game->OnAiDone();
}

// --- falls -----------------------------------------------------------------------------

void AiController::FalldownCheck() {
    if (isFalldown || !xeController->CatchesFalldown()) return;
    isWaitingToShift = false;
    isFalldown = true;
    if (xeSkinLoader) xeSkinLoader->DestroyAll();
    skinSetting = nullptr;
    SetRiderBodyDown(gameObject(), true);
    const float speed = xeController->currentSpeed;
    // This sets how long the rider stays down. At the fallback rate of 20 per second, the minimum
    // of 30 lasts 1.5 s and the maximum of 70 lasts 3.5 s, so even a fall at low speed has a
    // visible pause.
    falldownSpeed = std::clamp(speed, 30.f, 70.f);
    falldownZposition = transform().position().z;

    const CrashObjects crash =
        SpawnCrashObjects(scene(), transform(), FalldownRagdollInstanceTransform, kCrashBikeTemplate, kRagdollTemplate);
    falldownXeObject = crash.bike;
    falldownRagdollObject = crash.ragdoll;
    // KhoiTao zeroes the crash bike's Rpm, so the current revs are handed over after it. The crash
    // objects get the real speed, not the clamped one that times the respawn.
    if (auto* bike = falldownXeObject ? falldownXeObject->GetComponent<AiFalldownObject>() : nullptr) {
        bike->KhoiTao(aiProfile);
        bike->SetRPM(xeController->outputRPM);
        bike->SetFalldownSpeed(speed);
    }
    if (auto* ragdoll = falldownRagdollObject ? falldownRagdollObject->GetComponent<AiFalldownRagDollObjectController>() : nullptr) {
        ragdoll->KhoiTao(aiProfile);
        ragdoll->SetFalldownSpeed(speed);
    }
}

void AiController::FalldownProcess() {
    if (falldownSpeed > 0.f) {
        const float rate = falldownSettingSO ? falldownSettingSO->FalldownSpeedToZeroValue : 20.f;
        falldownSpeed = StepToward(falldownSpeed, 0.f, rate * time().fixedDeltaTime);
    }
    if (falldownSpeed > 0.f) return;
    // The rider returns to its starting x and y but keeps the distance reached: a spawn at (2, 0,
    // 0) and a fall at z 140 give (2, 0, 140). Without a spawn point it keeps its present x and y.
    const Vec3 spawn = spawnTransform ? spawnTransform->position() : transform().position();
    Respawn(Vec3{spawn.x, spawn.y, falldownZposition});
    isFalldown = false;
    playerState = PlayerState::ReadyToPlay;
}

void AiController::DestroyCrashObjects() {
    DestroyCrashObject<AiFalldownObject>(scene(), falldownXeObject);
    DestroyCrashObject<AiFalldownRagDollObjectController>(scene(), falldownRagdollObject);
}

void AiController::Respawn(Vec3 position) {
    DestroyCrashObjects();
    // Moved and turned before LoadVisuals, because the loader instantiates the skin at its own
    // current pose.
    transform().setPosition(position);
    if (spawnTransform) transform().setRotation(spawnTransform->rotation());
    LoadVisuals();
    SetRiderBodyDown(gameObject(), false);
    isWheelieContinue = false;
}

RL_REGISTER_COMPONENT(AiController)

}  // namespace rl

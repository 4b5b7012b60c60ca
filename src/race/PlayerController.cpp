/*
 * Runs the local rider from setup to finish. Start prepares the bike and its visuals; FixedUpdate
 * then passes the controls through the RaceTape and rides, brakes or works off a fall according to
 * playerState, while Update feeds the visuals, runs the timer and looks for new falls. Crossing
 * the start line before DebaSignal leads through DebaTry to DebaError, where the bike brakes to a
 * stop and is put back at the start. A fall replaces the skin with crash objects until
 * FalldownProcess respawns the rider.
 */
#include "race/PlayerController.h"

#include <algorithm>

#include "economy/ChosenBikeInformation.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "physics/WheeliePointCaculate.h"
#include "physics/XeController.h"
#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/GameplayCameraController.h"
#include "presentation/SkinSetting.h"
#include "presentation/XeSkinLoader.h"
#include "race/FalldownObject.h"
#include "race/FalldownRagdollObjectController.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/InputManager.h"
#include "race/RiderCommon.h"
#include "race/TrackItemSetting.h"
#include "race/replay/RaceTape.h"

namespace rl {

void PlayerController::Awake() {
    falldownSettingSO = FalldownSettingSO::GetLocalFile();
    // References that are already set are kept; only missing ones are looked up.
    if (!xeController) xeController = GetComponent<XeController>();
    if (!wheeliePointCaculate) wheeliePointCaculate = GetComponent<WheeliePointCaculate>();
    if (!xeSkinLoader) xeSkinLoader = gameObject().GetComponentInChildren<XeSkinLoader>();
}

void PlayerController::Start() {
    playerState = PlayerState::Initialize;
    if (GameController* game = GameController::Instance; game && game->trackItemSetting)
        spawnTransform = game->trackItemSetting->MasterSpawnTransform;

    // The exhaust sound value is settled here because LoadVisuals, called further down, hands it
    // to the skin.
    if (SaveLoadSystem* saves = SaveLoadSystem::Instance) {
        const int32_t chosen = saves->playerData().XeDangChon;
        auto bike = CatalogueEntryFor(chosen);
        ChosenBikeInformation* owned = saves->getCurrentChosenBikeInf();
        if (bike && owned && owned->getAbilityVarible())
            exhoustSoundValue = bike->exhoustSoundOnAbility.Ref_ExhoustSoundValue(*owned->getAbilityVarible());
    } else {
        Log::Error("PlayerController: no save system in the scene; the player's bike cannot be set up");
    }
    if (xeController) xeController->KhoiTao();
    LoadVisuals();

    isDebaFailed = false;
    DebaSignal = false;
    timer = 0.f;
    if (InputManager* input = InputManager::Instance) {
        input->AddGearFunctionListener([this] { OnUpGear(); }, [this] { OnDownGear(); });
    }
    if (wheeliePointCaculate) wheeliePointCaculate->SetComboView(GamePlayCanvasManager::Instance);
    if (GameplayCameraController* cameras = GameplayCameraController::Instance) cameras->KhoiTaoDauGame();
    KeepCameraObject();
    // From now on FixedUpdate rides the bike; in Initialize it neither rides nor brakes.
    playerState = PlayerState::ReadyToPlay;
    mineJourney = 0.f;
    if (RaceTape* tape = RaceTape::Instance) tape->OnRiderStart();
}

void PlayerController::OnDestroy() {
    if (RaceTape* tape = RaceTape::Instance) tape->OnRiderGone();
}

// Used by both Start and Respawn. skinSetting is cleared first, so each early return leaves it
// null, and the code that uses it has to check for that.
void PlayerController::LoadVisuals() {
    skinSetting = nullptr;
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!xeSkinLoader || !saves) return;
    // Bike, rider and exhaust are only seen and heard; a run that shows nothing rides without them.
    if (scene().presentationCulled()) {
        xeSkinLoader->DestroyAll();
        return;
    }
    ChosenBikeInformation* owned = saves->getCurrentChosenBikeInf();
    xeSkinLoader->LoadSkin(saves->playerData().XeDangChon, owned ? owned->skinIndex() : 0);
    skinSetting = xeSkinLoader->getSkinSetting();
    if (!skinSetting) return;
    const auto& racer = saves->racerSkinInformation();
    skinSetting->KhoiTaoRacer(racer ? *racer : RacerSkinInformation{}, true);
    // Without a listener of its own, the rider's exhaust uses the current one.
    skinSetting->InstantiateExhoustSound(exhoustSoundValue, audioListener ? audioListener : AudioListener::Current(), true);
    skinSetting->PlaySmokeVFX();
}

void PlayerController::KeepCameraObject() {
    GameplayCameraController* cameras = GameplayCameraController::Instance;
    if (!cameras || !CameraInstanceTranform || !CameraFollowPivot) return;
    cameras->SetCameraOffset(CameraInstanceTranform->position(), CameraFollowPivot, nullptr);
}

void PlayerController::OnUpGear() {
    RaceTape* tape = RaceTape::Instance;
    if (tape && tape->playingBack()) return;
    // The two flags are clutch and throttle. ApplyRecordedTap reads them only for AutoUp, so a
    // shift by hand passes false for both.
    if (tape) tape->OnGearTap(GearTapKind::Up, false, false);
    ShiftUp();
}

void PlayerController::OnDownGear() {
    RaceTape* tape = RaceTape::Instance;
    if (!xeController || (tape && tape->playingBack())) return;
    if (tape) tape->OnGearTap(GearTapKind::Down, false, false);
    xeController->DownGear();
}

void PlayerController::ShiftUp() {
    if (!xeController) return;
    // The skin reacts only when there is a higher gear to go to, so the test comes before UpGear
    // can change CurrentGear. With gearLength 6, a tap in gear 6 shows no shift, though UpGear is
    // still called.
    if (xeController->CurrentGear < xeController->engineOption.gearLength() && skinSetting) skinSetting->OnShift();
    xeController->UpGear();
}

// Calls ShiftUp directly, because OnUpGear ignores taps during playback and would also record
// them. FixedUpdate has already checked that xeController is set.
void PlayerController::ApplyRecordedTap(const RecordedGearTap& tap) {
    switch (tap.kind) {
        case GearTapKind::Up: ShiftUp(); break;
        case GearTapKind::Down: xeController->DownGear(); break;
        case GearTapKind::AutoUp:
            // Repeats the two calls of autoShiftControl in the same order, with the recorded
            // clutch and throttle; change both places together or a replay will drift from the
            // race.
            ShiftUp();
            xeController->OutputRPMcaculate(tap.clutch, tap.throttle);
            break;
    }
}

// Signed distance along z: with the start line at 10, a bike at 7.5 gives -2.5. It is 0 when the
// track or its start line is missing.
float PlayerController::DistancePastStart() const {
    const TrackItemSetting* track = GameController::Instance ? GameController::Instance->trackItemSetting : nullptr;
    if (!track || !track->VachXuatPhatTransform) return 0.f;
    return transform().position().z - track->VachXuatPhatTransform->position().z;
}

float PlayerController::getCurrentWheeliePoint() const {
    return wheeliePointCaculate ? wheeliePointCaculate->Out_wheeliePoint() : 0.f;
}

void PlayerController::Update() {
    // Comes before the bike check, so the tape gets every frame's time even when there is no
    // XeController.
    if (RaceTape* tape = RaceTape::Instance) tape->OnFrame(time().deltaTime);
    if (!xeController) return;
    const InputManager* input = InputManager::Instance;
    // The skin object can be destroyed while this pointer is still held, so a null test alone is
    // not enough.
    if (skinSetting && !skinSetting->isDestroyed()) {
        CopyDriveToVisual(*xeController, *skinSetting);
        if (input) {
            skinSetting->isBopCon = input->isConPress;
            skinSetting->isTangGa = input->isTangGa;
            skinSetting->isBrake = input->isBrake;
            skinSetting->wheeliePower = input->wheelieSliderValue;
        }
    }
    // A new fall sets skinSetting to null, so the visuals are updated before this call.
    FalldownCheck();
    // The clock runs on from the start signal, through falls as well; OnCanVachDich copies its
    // value at the finish.
    if (DebaSignal) timer += time().deltaTime;
    if (playerState == PlayerState::ReadyToPlay) {
        if (wheeliePointCaculate)
            wheeliePointCaculate->UpdateWheeliePoint(xeController->isWheelie, xeController->currentSpeed,
                                                     xeController->wheelieAngle);
        if (DebaSignal && autoShift) autoShiftControl();
    }
}

void PlayerController::autoShiftControl() {
    RaceTape* tape = RaceTape::Instance;
    if (tape && tape->playingBack()) return;  // the recorded shifts are played instead
    XeController& xe = *xeController;
    if (xe.engineOption.engineProperties().tranmissionType() != TranmissionType::Manual) return;
    // At a PhanTramRPM of 0.98 nothing happens, at 0.99 the shift is made, and the top gear is
    // never left. isWaitingToShift stops a further shift on each following frame until ShiftDelay
    // clears it.
    if (isWaitingToShift || xe.CurrentGear >= xe.engineOption.gearLength() || xe.PhanTramRPM < 0.99f) return;
    isWaitingToShift = true;
    const InputManager* input = InputManager::Instance;
    const bool clutch = input && input->isConPress, throttle = input && input->isTangGa;
    // Recorded with the very clutch and throttle values used below, so that playback can repeat
    // the calculation.
    if (tape) tape->OnGearTap(GearTapKind::AutoUp, clutch, throttle);
    ShiftUp();
    xe.OutputRPMcaculate(clutch, throttle);
    StartRoutine(ShiftDelay());
}

Routine PlayerController::ShiftDelay() {
    co_await WaitForSeconds{shiftWaitingTimes};  // a wait of 0 ends at the next frame
    isWaitingToShift = false;
}

void PlayerController::FixedUpdate() {
    if (!xeController) return;
    XeController& xe = *xeController;
    RaceTape* tape = RaceTape::Instance;
    if (tape) {
        // Due taps are applied before BeginStep, so the state given to the tape already includes
        // them.
        for (const RecordedGearTap& tap : tape->TapsDue()) ApplyRecordedTap(tap);
        tape->BeginStep({&xe, DistancePastStart(), DebaSignal, isFalldown});
    }
    // The tape receives the live controls, but only what it returns is used below. That lets a
    // recording take the place of the player's input.
    const RecordedControls controls = tape ? tape->StepControls(LiveControls()) : LiveControls();

    JourneyCaculate();
    switch (playerState) {
        case PlayerState::Done: BrakeWithControls(xe, controls); break;
        case PlayerState::DebaError:
            // A fall ends through its own respawn. Without one the bike brakes until its speed is
            // exactly 0, and only then goes back to the start.
            if (isFalldown) {
                FalldownProcess();
                BrakeWithControls(xe, controls);
            } else {
                BrakeWithControls(xe, controls);
                if (xe.currentSpeed == 0.f) VeVachXuatPhat();
            }
            break;
        case PlayerState::ReadyToPlay:
            // FalldownProcess can end the fall within this step, in which case RideWithControls
            // already receives false.
            if (isFalldown) FalldownProcess();
            RideWithControls(xe, isFalldown, controls);
            break;
        case PlayerState::Initialize: break;
    }
    if (fxMixer) fxMixer->SetFloat("windNoiseVolume", WindNoiseVolumeOnSpeed.Evaluate(xe.currentSpeed));
}

void PlayerController::JourneyCaculate() {
    const TrackItemSetting* track = GameController::Instance ? GameController::Instance->trackItemSetting : nullptr;
    // Without both lines no share can be worked out, and mineJourney keeps its last value.
    if (!track || !track->VachXuatPhatTransform || !track->VachDichTransform) return;
    mineJourney = Journey(transform().position().z, track->VachXuatPhatTransform->position().z,
                          track->VachDichTransform->position().z);
}

void PlayerController::OnCanVachXuatPhat() {
    // After the start signal, crossing the line is a fair start and needs no action.
    if (DebaSignal) return;
    if (GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance) screen->Open_GamePlay_DebaFailed();
    // isDebaFailed is set as soon as DebaTry begins, so touching the line again does not start a
    // second countdown.
    if (!isDebaFailed) StartRoutine(DebaTry());
}

Routine PlayerController::DebaTry() {
    isDebaFailed = true;
    co_await WaitForSeconds{1.5f};
    // The rider rolls on for 1.5 seconds before the brakes take over. A fall in progress is left
    // to FalldownProcess, which sees isDebaFailed and respawns at the start.
    if (!isFalldown) playerState = PlayerState::DebaError;
}

// Ends a false start without a fall: the visuals were never removed, so moving the bike and
// clearing the flags is enough.
void PlayerController::VeVachXuatPhat() {
    if (spawnTransform) {
        transform().setPosition(spawnTransform->position());
        transform().setRotation(spawnTransform->rotation());
    }
    isDebaFailed = false;
    isFalldown = false;
    if (wheeliePointCaculate) wheeliePointCaculate->ResetWheeliePoint();
    playerState = PlayerState::ReadyToPlay;
}

void PlayerController::OnCanVachDich() {
    // The finish counts once, and not at all while a false start is being dealt with.
    if (playerState == PlayerState::Done || isDebaFailed) return;
    playerState = PlayerState::Done;
    RaceResult result;
    result.time = timer;
    result.speed = xeController ? xeController->currentSpeed : 0.f;
    // Only a default: GameController decides the win, and its result replaces this one before the
    // tape gets it. Without a controller the race stays lost.
    result.isWin = false;
    result.RacePoint = getCurrentWheeliePoint();
    if (GameController* game = GameController::Instance) {
        game->OnLocalPlayDone(result);
        result = game->missionRaceResult();  // with the win decided
    }
    if (RaceTape* tape = RaceTape::Instance) tape->OnResult(result);
    if (GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance) screen->Close_GamePlay_WheelieCombo();
}

// --- falls -----------------------------------------------------------------------------

void PlayerController::FalldownCheck() {
    // One fall is handled at a time. Update, which calls this, has already checked xeController.
    if (isFalldown || !xeController->CatchesFalldown()) return;
    isFalldown = true;
    if (xeSkinLoader) xeSkinLoader->DestroyAll();
    skinSetting = nullptr;
    SetRiderBodyDown(gameObject(), true);
    const float speed = xeController->currentSpeed;
    // This value sets how long the fall lasts. A speed of 12 becomes 30 and 120 becomes 70, so at
    // the fallback rate of 20 per second a fall takes 1.5 to 3.5 seconds. The crash objects get
    // the unclamped speed.
    falldownSpeed = std::clamp(speed, 30.f, 70.f);
    // Kept so that the rider can return to the point along the track where it fell.
    falldownZposition = transform().position().z;

    const CrashObjects crash =
        SpawnCrashObjects(scene(), transform(), FalldownRagdollInstanceTransform, kCrashBikeTemplate, kRagdollTemplate);
    falldownXeObject = crash.bike;
    falldownRagdollObject = crash.ragdoll;
    if (auto* bike = falldownXeObject ? falldownXeObject->GetComponent<FalldownObject>() : nullptr) {
        bike->SetRPM(xeController->outputRPM);
        bike->SetFalldownSpeed(speed);
    }
    if (auto* ragdoll = falldownRagdollObject ? falldownRagdollObject->GetComponent<FalldownRagdollObjectController>() : nullptr)
        ragdoll->SetFalldownSpeed(speed);
}

// Runs once per physics step during a fall. It lowers falldownSpeed and moves the camera with it,
// and respawns the rider in the same step in which the speed reaches 0.
void PlayerController::FalldownProcess() {
    const float dt = time().fixedDeltaTime;
    if (falldownSpeed > 0.f) {
        if (GameplayCameraController* cameras = GameplayCameraController::Instance)
            cameras->SetToFalldownCamera(falldownSpeed *
                                         (falldownSettingSO ? falldownSettingSO->Scale_FalldownCameraTowardSpeed : 0.f));
        const float rate = falldownSettingSO ? falldownSettingSO->FalldownSpeedToZeroValue : 20.f;
        falldownSpeed = StepToward(falldownSpeed, 0.f, rate * dt);
    }
    if (falldownSpeed > 0.f) return;
    const Vec3 spawn = spawnTransform ? spawnTransform->position() : transform().position();
    // With the spawn at (2, 0, 0) and a fall at z 140, the rider returns at (2, 0, 140), back in
    // its lane; after a false start it returns at (2, 0, 0). isDebaFailed is read here, so it may
    // be cleared only afterwards.
    Respawn(isDebaFailed ? spawn : Vec3{spawn.x, spawn.y, falldownZposition});
    isDebaFailed = false;
    isFalldown = false;
    playerState = PlayerState::ReadyToPlay;
}

void PlayerController::DestroyCrashObjects() {
    DestroyCrashObject<FalldownObject>(scene(), falldownXeObject);
    DestroyCrashObject<FalldownRagdollObjectController>(scene(), falldownRagdollObject);
}

// Undoes what FalldownCheck did: the crash objects go, the skin is loaded again and the rider's
// body is restored. The bike is moved first, so the camera is set up for the new place, and the
// tape is told last, when everything is in position.
void PlayerController::Respawn(Vec3 position) {
    DestroyCrashObjects();
    transform().setPosition(position);
    if (spawnTransform) transform().setRotation(spawnTransform->rotation());
    LoadVisuals();
    SetRiderBodyDown(gameObject(), false);
    if (wheeliePointCaculate) wheeliePointCaculate->ResetWheeliePoint();
    KeepCameraObject();
    if (RaceTape* tape = RaceTape::Instance) tape->OnRespawn();
}

RL_REGISTER_COMPONENT(PlayerController)

}  // namespace rl

/*
 * Runs a rider of an online race on this client, either the player's own or the copy of the
 * opponent's; isMine picks the path in nearly every step. The own rider reads the controls, moves
 * through playerState in FixedUpdate, checks for falls in Update, reports its finish to
 * NetworkGameController and writes its state to the stream. The copy's body is kept down and its
 * skin is fed from the values ReadStream stored, while two remote calls tell it when to drop and
 * reload that skin. Awake must find the NetworkView first, and Start must have set started_ before
 * either update does anything.
 */
#include "online/NetworkPlayerController.h"

#include <algorithm>
#include <cmath>

#include "economy/ChosenBikeInformation.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeInformationSO.h"
#include "online/NetworkGameController.h"
#include "online/NetworkRaceScreen.h"
#include "physics/WheeliePointCaculate.h"
#include "physics/XeController.h"
#include "physics/XeControllerSettingSO.h"
#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomServicePump.h"
#include "platform/physics/Rigidbody.h"
#include "platform/net/StreamReader.h"
#include "presentation/DongHoComponent.h"
#include "presentation/GameplayCameraController.h"
#include "presentation/SkinSetting.h"
#include "presentation/XeSkinLoader.h"
#include "race/FalldownObject.h"
#include "race/FalldownRagdollObjectController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/InputManager.h"
#include "race/RiderCommon.h"
#include "race/TrackItemSetting.h"
#include "race/replay/RaceTape.h"

namespace rl {
namespace {

// The screen set on the controller goes first. The scene's canvas manager is the fallback and
// gives null when it is missing or is not a NetworkRaceScreen, so callers test the result.
NetworkRaceScreen* RaceScreen() {
    NetworkGameController* game = NetworkGameController::Instance;
    if (game && game->raceScreen) return game->raceScreen;
    return dynamic_cast<NetworkRaceScreen*>(GamePlayCanvasManager::Instance);
}

const TrackItemSetting* RaceTrack() {
    return NetworkGameController::Instance ? NetworkGameController::Instance->trackItemSetting : nullptr;
}

// Without match data the local player counts as not the master.
bool LocalIsMaster() {
    auto match = InMatchInformationSO::GetLocalFile();
    return match && match->isMaster;
}

// A streamed float outside [lo, hi] is refused like one of the wrong type.
bool ReadIn(StreamReader& in, float& out, float lo, float hi) {
    // Read into a local first: a refused value leaves the last accepted one in out. The bounds
    // themselves pass, so a slider of exactly 1 is taken.
    float value = 0.f;
    if (!in.Read(value) || value < lo || value > hi) return false;
    out = value;
    return true;
}

// The camera and the post-processing follow this client's own rider online.
const bool kCameraHookSet = [] {
    // The constant exists for its initialiser, which installs the hook during static
    // initialisation, before any scene runs. The hook looks the rider up at each call, so it gives
    // nullopt while there is no own rider or no XeController on it.
    GameplayCameraController::FindOwnNetworkRider = []() -> std::optional<OwnNetworkRiderView> {
        NetworkPlayerController* mine = NetworkPlayerController::MineInstance();
        if (!mine || !mine->Out_XeController()) return std::nullopt;
        OwnNetworkRiderView view;
        view.position = mine->transform().position();
        view.currentSpeed = mine->Out_XeController()->currentSpeed;
        return view;
    };
    return true;
}();

}  // namespace

// A rider without a NetworkView is treated as the other's: it takes no controls and reports no
// finish.
bool NetworkPlayerController::isMine() const { return view_ && view_->IsMine(); }

void NetworkPlayerController::Awake() {
    // Has to come first, because isMine below answers from view_.
    view_ = GetComponent<NetworkView>();
    if (!view_) Log::Error("NetworkPlayerController on '" + name() + "': no NetworkView; it is taken as the other's");
    if (isMine()) {
        mineInstance = this;
        gameObject().setTag(kMineTag);
    } else {
        gameObject().setTag(kOcTag);
    }
    // These lookups only fill what the scene left unset; references wired by hand stay.
    if (!xeController) xeController = GetComponent<XeController>();
    if (!wheeliePointCaculate) wheeliePointCaculate = GetComponent<WheeliePointCaculate>();
    if (!xeSkinLoader) xeSkinLoader = gameObject().GetComponentInChildren<XeSkinLoader>();
    falldownSettingSO = FalldownSettingSO::GetLocalFile();
    // The place follows the local player's role, since only the own rider is put back there, by
    // VeVachXuatPhat and Respawn. With no track yet, spawnTransform keeps the value it had.
    if (const TrackItemSetting* track = RaceTrack())
        spawnTransform = LocalIsMaster() ? track->MasterSpawnTransform : track->OcSpawnTransform;

    if (view_) {
        // The view calls these lambdas with this captured, so they are meant to live no longer
        // than the component.
        view_->streamWriter = [this] { return WriteStream(); };
        view_->streamReader = [this](const StreamValues& values) { return ReadStream(values); };
        // Only the rider's owner speaks for it.
        auto fromOwner = [this](void (NetworkPlayerController::*call)()) {
            return [this, call](const StreamValues&, const NetPlayer& sender) {
                // On the own rider these calls are refused whoever sends them, since it drives its
                // falls itself. On the copy the sender's actor number must be the view's owner, or
                // one player could clear the skin of a rider that is not theirs.
                if (isMine() || sender.actorNumber != view_->OwnerActorNr()) {
                    Log::Error("NetworkPlayerController: a rider call not from the rider's owner is ignored");
                    return;
                }
                (this->*call)();
            };
        };
        view_->RegisterRemoteCall(kFalldownCall, fromOwner(&NetworkPlayerController::ReceiveFalldownRPC));
        view_->RegisterRemoteCall(kRespawnCall, fromOwner(&NetworkPlayerController::ReceiRespawnAfterFalldown));
    }
}

void NetworkPlayerController::OnDestroy() {
    // Tested because a newer own rider may have taken mineInstance already; the old one must not
    // clear it, nor tell the tape that the rider has gone.
    if (mineInstance == this) {
        mineInstance = nullptr;
        if (RaceTape* tape = RaceTape::Instance) tape->OnRiderGone();
    }
}

AudioListener* NetworkPlayerController::GetListener() const {
    return audioListenerObject ? audioListenerObject->GetComponent<AudioListener>() : nullptr;
}

// The calculator's live value wins; without a calculator the last stored wheeliePoint is given.
float NetworkPlayerController::getCurrentWheeliePoint() const {
    return wheeliePointCaculate ? wheeliePointCaculate->Out_wheeliePoint() : wheeliePoint;
}

// --- start ------------------------------------------------------------------------------

void NetworkPlayerController::Start() {
    // The rider stays in Initialize until the setup below is done.
    playerState = PlayerState::Initialize;
    if (GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance)
        transform().SetParent(screen->gameplaySpawnTransform(), true);
    if (isMine()) {
        StartOwn();
    } else {
        StartRemote();
    }
    // With DebaSignal false the clock in Update stands still and crossing the start line counts as
    // a false start.
    isDebaFailed = isFalldown = DebaSignal = false;
    if (wheeliePointCaculate) wheeliePointCaculate->ResetWheeliePoint();
    wheeliePoint = 0.f;
    timer = 0.f;
    started_ = true;
    playerState = PlayerState::ReadyToPlay;
}

void NetworkPlayerController::StartOwn() {
    if (audioListenerObject) audioListenerObject->SetActive(true);
    gameObject().setName("Mine network Object");
    if (SaveLoadSystem* saves = SaveLoadSystem::Instance) {
        // exhoustSoundValue is worked out before LoadOwnVisuals below, which hands it to the
        // exhaust sound. It needs the catalogue entry, the owned bike and its abilities; if one is
        // missing the value stays as it was.
        auto bike = CatalogueEntryFor(saves->playerData().XeDangChon);
        ChosenBikeInformation* owned = saves->getCurrentChosenBikeInf();
        if (bike && owned && owned->getAbilityVarible())
            exhoustSoundValue = bike->exhoustSoundOnAbility.Ref_ExhoustSoundValue(*owned->getAbilityVarible());
    } else {
        Log::Error("NetworkPlayerController: no save system in the scene; the own bike cannot be set up");
    }
    if (xeController) xeController->KhoiTao();
    if (InputManager* input = InputManager::Instance) {
        // Up goes through OnUpGear, which also plays the shift on the skin; down needs no more
        // than the tape and the gearbox. Both give the tap to the tape before the gear changes.
        input->AddGearFunctionListener([this] { OnUpGear(); },
                                       [this] {
                                           if (!xeController) return;
                                           if (RaceTape* tape = RaceTape::Instance)
                                               tape->OnGearTap(GearTapKind::Down, false, false);
                                           xeController->DownGear();
                                       });
    }
    if (wheeliePointCaculate) wheeliePointCaculate->SetComboView(GamePlayCanvasManager::Instance);
    if (GameplayCameraController* cameras = GameplayCameraController::Instance) cameras->KhoiTaoDauGame();
    LoadOwnVisuals();
    KeepCameraObject();
    mineJourney = 0.f;
    // Told last, when the bike, its skin and the journey are at their starting values.
    if (RaceTape* tape = RaceTape::Instance) tape->OnRiderStart();
}

void NetworkPlayerController::StartRemote() {
    if (audioListenerObject) audioListenerObject->SetActive(false);
    gameObject().setName("OC network Object");
    auto match = InMatchInformationSO::GetLocalFile();
    // The opponent's bike and abilities come from the match data, as this client's save only knows
    // its own player. The sound value is set before LoadRemoteVisuals, whose routine uses it
    // later.
    if (match) {
        auto bike = CatalogueEntryFor(match->getOcPlayerData().XeDangChon);
        if (auto abilities = match->getOcAbilityVarible(); bike && abilities)
            exhoustSoundValue = bike->exhoustSoundOnAbility.Ref_ExhoustSoundValue(*abilities);
    }
    // The copy only shows where its owner says it is.
    SetRiderBodyDown(gameObject(), true);
    LoadRemoteVisuals();
}

void NetworkPlayerController::LoadOwnVisuals() {
    // Cleared before the early returns, so a failed load leaves null and not a pointer to a skin
    // that the last fall destroyed. Respawn comes through here too.
    skinSetting = nullptr;
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!xeSkinLoader || !saves) return;
    ChosenBikeInformation* owned = saves->getCurrentChosenBikeInf();
    // With no owned bike found, the skin index falls back to 0.
    xeSkinLoader->LoadSkin(saves->playerData().XeDangChon, owned ? owned->skinIndex() : 0);
    skinSetting = xeSkinLoader->getSkinSetting();
    if (!skinSetting) return;
    const auto& racer = saves->racerSkinInformation();
    skinSetting->KhoiTaoRacer(racer ? *racer : RacerSkinInformation{}, true);
    skinSetting->PlaySmokeVFX();
    AudioListener* listener = GetListener();
    // The rider's own listener is preferred; the current one serves when the rider has none.
    skinSetting->InstantiateExhoustSound(exhoustSoundValue, listener ? listener : AudioListener::Current(), true);
    engineSoundStarted_ = true;
}

void NetworkPlayerController::LoadRemoteVisuals() {
    skinSetting = nullptr;
    engineSoundStarted_ = false;
    auto match = InMatchInformationSO::GetLocalFile();
    if (!xeSkinLoader || !match) return;
    // The snapshot's indices come from the other client; the catalogue's lookups hold them
    // to the entries it has.
    xeSkinLoader->LoadSkin(match->getOcPlayerData().XeDangChon, match->getOcSkinIndex());
    skinSetting = xeSkinLoader->getSkinSetting();
    if (!skinSetting) return;
    skinSetting->KhoiTaoRacer(match->getOcRacerSkinInf(), false);
    skinSetting->PlaySmokeVFX();
    // A routine still waiting from an earlier load is stopped, so two loads close together do not
    // start the exhaust sound twice.
    if (soundRoutine_) StopRoutine(soundRoutine_);
    soundRoutine_ = StartRoutine(RemoteEngineSound());
}

// Starts the copy's exhaust sound a little after its skin. The own rider's listener is looked up
// after the wait, which gives that rider time to appear.
Routine NetworkPlayerController::RemoteEngineSound() {
    co_await WaitForSeconds{kRemoteSoundDelay};
    // Zeroed at once, as the handle is only of use for stopping the routine while it waits.
    soundRoutine_ = 0;
    // The skin may have been dropped during the wait, so it is checked again here.
    if (!skinSetting || skinSetting->isDestroyed()) co_return;
    NetworkPlayerController* mine = MineInstance();
    AudioListener* listener = mine ? mine->GetListener() : nullptr;
    skinSetting->InstantiateExhoustSound(exhoustSoundValue, listener ? listener : AudioListener::Current(), false);
    engineSoundStarted_ = true;
}

void NetworkPlayerController::KeepCameraObject() {
    GameplayCameraController* cameras = GameplayCameraController::Instance;
    // Both transforms and the camera controller are needed; with one missing the camera offset
    // stays as it is.
    if (!cameras || !CameraInstanceTranform || !CameraFollowPivot) return;
    cameras->SetCameraOffset(CameraInstanceTranform->position(), CameraFollowPivot, nullptr);
}

void NetworkPlayerController::OnUpGear() {
    if (!xeController || !isMine()) return;
    if (RaceTape* tape = RaceTape::Instance) tape->OnGearTap(GearTapKind::Up, false, false);
    // Compared before UpGear changes the gear. With six gears a tap in fifth plays the shift and a
    // tap in sixth does not, yet UpGear is called either way.
    if (xeController->CurrentGear < xeController->engineOption.gearLength() && skinSetting) skinSetting->OnShift();
    xeController->UpGear();
}

// --- every frame ---------------------------------------------------------------------------

void NetworkPlayerController::Update() {
    if (!started_) return;
    if (!isMine()) {
        // The skin is null from the owner's fall call until its respawn call, and streamed values
        // have nothing to drive in between.
        if (!skinSetting || skinSetting->isDestroyed()) return;
        // The copy computes nothing of its own: these are the last values ReadStream accepted,
        // repeated every frame until new ones arrive.
        skinSetting->phanTramRPM = ocRPM;
        skinSetting->isTangGa = isOcTangGa;
        skinSetting->isBopCon = isOcBopCon;
        skinSetting->wheeliePower = ocWheelieSlider;
        skinSetting->isUpStandWheelie = ocUpStandWheelie;
        skinSetting->moveSpeed = ocSpeed;
        skinSetting->RearFrictionValue = ocDoBamBanh;
        // The stream carries no wheelie flag, only the standing one set above.
        skinSetting->isWheelie = false;
        return;
    }
    // Comes before the controller check, so the tape gets its frame time even when the bike has no
    // XeController.
    if (RaceTape* tape = RaceTape::Instance) tape->OnFrame(time().deltaTime);
    if (!xeController) return;
    const XeController& xe = *xeController;
    const InputManager* input = InputManager::Instance;
    if (skinSetting && !skinSetting->isDestroyed()) {
        skinSetting->phanTramRPM = xe.output_PhanTramRPM;
        // Without an InputManager the skin keeps its last control values, while the values taken
        // from the bike below go on.
        if (input) {
            skinSetting->isBopCon = input->isConPress;
            skinSetting->isTangGa = input->isTangGa;
            skinSetting->isBrake = input->isBrake;
            skinSetting->wheeliePower = input->wheelieSliderValue;
        }
        skinSetting->moveSpeed = xe.currentSpeed;
        skinSetting->RearFrictionValue = xe.RearTireFriction;
        skinSetting->isWheelie = xe.isWheelie;
        skinSetting->isUpStandWheelie = xe.isUpStandWheelie;
        skinSetting->wheelieAngle = xe.wheelieAngle;
    }
    // The race time. It runs only after DebaSignal, and neither Respawn nor VeVachXuatPhat resets
    // it, so the seconds lost in a fall stay in the result.
    if (DebaSignal) timer += time().deltaTime;
    if (playerState == PlayerState::ReadyToPlay && wheeliePointCaculate)
        wheeliePointCaculate->UpdateWheeliePoint(xe.isWheelie, xe.currentSpeed, xe.wheelieAngle);
    wheeliePoint = getCurrentWheeliePoint();
    // Last in the frame, because a fall destroys the skin used above. It uses xeController
    // unchecked and relies on the return further up.
    FalldownCheck();
}

// --- every physics step --------------------------------------------------------------------

void NetworkPlayerController::FixedUpdate() {
    if (!started_) return;
    if (!isMine()) {
        // The speedometer's bar of the other rider, from its owner's streamed journey.
        if (DongHoComponent* hud = DongHoComponent::Instance) hud->ocJourneyValue = mineJourney;
        return;
    }
    if (!xeController) return;
    XeController& xe = *xeController;
    // Recorded for the ghost and the replay of this online distance.
    RaceTape* tape = RaceTape::Instance;
    // The tape gets the distance from the start line: with the line at z = 12 and the rider at z =
    // 10 it is -2. Without a track or line the plain z is used.
    const TrackItemSetting* track = RaceTrack();
    if (tape) {
        const float start = track && track->VachXuatPhatTransform ? track->VachXuatPhatTransform->position().z : 0.f;
        tape->BeginStep({&xe, transform().position().z - start, DebaSignal, isFalldown});
    }
    // Asked after BeginStep has given the tape this step's state. What the tape returns drives the
    // bike, not the live controls directly; those serve alone when there is no tape.
    const RecordedControls controls = tape ? tape->StepControls(LiveControls()) : LiveControls();

    // Measured before the bike is driven in this step. WriteStream sends this value, which the
    // other client shows on its bar.
    JourneyCaculate();
    // Done only brakes. DebaError brings a false starter to a stop and back to the line.
    // ReadyToPlay rides, also while a fall runs out. Initialize leaves the bike alone.
    switch (playerState) {
        case PlayerState::Done: BrakeWithControls(xe, controls); break;
        case PlayerState::DebaError:
            if (isFalldown) {
                FalldownProcess();
                BrakeWithControls(xe, controls);
            } else {
                BrakeWithControls(xe, controls);
                // The rider is put back only when the speed reads exactly 0, not while it still
                // rolls.
                if (xe.currentSpeed == 0.f) VeVachXuatPhat();
            }
            break;
        case PlayerState::ReadyToPlay:
            if (wheeliePointCaculate)
                wheeliePointCaculate->UpdateWheeliePoint(xe.isWheelie, xe.currentSpeed, xe.wheelieAngle);
            // Goes before the ride: when the fall ends in this step, Respawn clears isFalldown and
            // RideWithControls already gets false.
            if (isFalldown) FalldownProcess();
            RideWithControls(xe, isFalldown, controls);
            break;
        case PlayerState::Initialize: break;
    }
    if (fxMixer) fxMixer->SetFloat("windNoiseVolume", WindNoiseVolumeOnSpeed.Evaluate(xe.currentSpeed));
}

void NetworkPlayerController::JourneyCaculate() {
    const TrackItemSetting* track = RaceTrack();
    // Both lines are needed; without them the journey keeps its last value.
    if (!track || !track->VachXuatPhatTransform || !track->VachDichTransform) return;
    mineJourney = Journey(transform().position().z, track->VachXuatPhatTransform->position().z,
                          track->VachDichTransform->position().z);
}

// --- the state stream ---------------------------------------------------------------------

StreamValues NetworkPlayerController::WriteStream() const {
    // The order of the eight values is the contract with ReadStream: a value added or moved here
    // must be added or moved there as well.
    const InputManager* input = InputManager::Instance;
    const XeController* xe = xeController;
    float groundSpeed = 0.f, grip = 1.f, rpm = 0.f;
    bool standing = false;
    if (xe) {
        const auto settings = XeControllerSettingSO::GetLocalFile();
        grip = xe->RearTireFriction;
        // Speed over the ground, not of the wheel: at 80 with a curve value of 0.5 for this grip,
        // 40 is sent. Without settings the factor is 1.
        groundSpeed = xe->currentSpeed * (settings ? settings->SpeedOnTiresFriction.Evaluate(grip) : 1.f);
        rpm = xe->output_PhanTramRPM;
        standing = xe->isUpStandWheelie;
    }
    return {input && input->isConPress, input && input->isTangGa, input ? input->wheelieSliderValue : 0.f,
            standing,  rpm,  groundSpeed,  grip,  mineJourney};
}

// The rev share runs from below zero (an engine under idle, as it is on the line before the
// start) up to one.
bool NetworkPlayerController::ReadStream(const StreamValues& values) {
    StreamReader in(values);
    // The chain stops at the first refused value, and those before it are already stored. If the
    // rev share is out of range, the first four values are new, while the revs, speed, grip and
    // journey keep their old ones.
    const bool ok = in.Read(isOcBopCon) && in.Read(isOcTangGa) && ReadIn(in, ocWheelieSlider, 0.f, 1.f) &&
                    in.Read(ocUpStandWheelie) && ReadIn(in, ocRPM, RpmFraction(0.f), 1.f) &&
                    ReadIn(in, ocSpeed, 0.f, kMaxStreamedSpeed) && ReadIn(in, ocDoBamBanh, 0.f, 1.f) &&
                    ReadIn(in, mineJourney, kMinStreamedJourney, kMaxStreamedJourney);
    if (!ok) Log::Error("NetworkPlayerController: a rider stream value of the wrong type or out of range; the rest is ignored");
    return ok;
}

// --- start and finish lines ----------------------------------------------------------------

void NetworkPlayerController::OnCanVachXuatPhat() {
    // Crossing the line after DebaSignal is a proper start and needs nothing here; before it, it
    // is a false start.
    if (!isMine() || DebaSignal) return;
    if (NetworkRaceScreen* screen = RaceScreen()) screen->Open_GamePlay_DebaFailed();
    // isDebaFailed stays set until the rider is put back, so touching the line again does not
    // start a second routine.
    if (!isDebaFailed) StartRoutine(DebaTry());
}

Routine NetworkPlayerController::DebaTry() {
    // Set before the wait, so that OnCanVachDich ignores the finish line from this moment on.
    isDebaFailed = true;
    co_await WaitForSeconds{1.5f};
    // A rider that is down after the 1.5 seconds keeps its state: Respawn reads isDebaFailed and
    // takes it to the start line anyway.
    if (!isFalldown) playerState = PlayerState::DebaError;
}

void NetworkPlayerController::VeVachXuatPhat() {
    // Without a spawn point the rider stays where it stopped, but the false start is still cleared
    // and it may ride again.
    if (spawnTransform) {
        transform().setPosition(spawnTransform->position());
        transform().setRotation(spawnTransform->rotation());
    }
    isDebaFailed = false;
    isFalldown = false;
    if (wheeliePointCaculate) wheeliePointCaculate->ResetWheeliePoint();
    playerState = PlayerState::ReadyToPlay;
}

void NetworkPlayerController::OnCanVachDich() {
    // The copy never reports a finish, a second touch of the line is dropped, and a false start
    // cannot win.
    if (!isMine() || playerState == PlayerState::Done || isDebaFailed) return;
    // Set before the report, which makes the check above hold for any later touch. From the next
    // physics step the bike only brakes.
    playerState = PlayerState::Done;
    RaceResult result;
    result.time = timer;
    result.speed = xeController ? xeController->currentSpeed : 0.f;
    result.RacePoint = getCurrentWheeliePoint();
    // Left open here: the controller decides the win once it can compare both results.
    result.isWin = false;
    result.isTimeUp = false;
    if (NetworkGameController* game = NetworkGameController::Instance) game->OnNetworkPlayDone(result);
    if (RaceTape* tape = RaceTape::Instance) tape->OnResult(result);
    if (NetworkRaceScreen* screen = RaceScreen()) screen->Close_GamePlay_WheelieCombo();
}

// --- falls -------------------------------------------------------------------------------

void NetworkPlayerController::SendToOthers(const char* call) {
    // Only the others are called, as this client has already done its own part of the fall or
    // respawn.
    if (view_) view_->RPC(call, RpcTarget::Others);
}

void NetworkPlayerController::FalldownCheck() {
    // The flag lets one fall through at a time; it is cleared when the rider is put back.
    if (isFalldown || !xeController->CatchesFalldown()) return;
    isFalldown = true;
    if (xeSkinLoader) xeSkinLoader->DestroyAll();
    // The pointer goes with the skin that DestroyAll removes; Update and OnUpGear test it for null
    // until Respawn loads a new one.
    skinSetting = nullptr;
    SetRiderBodyDown(gameObject(), true);
    // Held between 30 and 70: a fall at 12 slides like one at 30, one at 95 like one at 70, and 50
    // stays 50. The lower bound matters because FalldownProcess respawns the rider as soon as this
    // reaches 0.
    falldownSpeed = std::clamp(xeController->currentSpeed, 30.f, 70.f);
    // Kept for Respawn, which puts the rider back at this point of the track.
    falldownZposition = transform().position().z;
    // Sent before the wreck is made, so the other client drops its copy's skin even if nothing can
    // be spawned here.
    SendToOthers(kFalldownCall);
    if (NetworkGameController* game = NetworkGameController::Instance) game->SendRoomNotification("has fallendown...");

    const Vec3 at = transform().position() + kWorldForward * 2.f;
    RoomServicePump* pump = scene().FindSystem<RoomServicePump>();
    // Without the pump there is no wreck and no ragdoll, but the fall still runs out and ends in
    // Respawn, since isFalldown and falldownSpeed are set.
    if (!pump) return;
    falldownXeObject = pump->Instantiate(kCrashBikeTemplate, at, transform().rotation());
    if (falldownXeObject)
        if (GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance)
            falldownXeObject->transform().SetParent(screen->gameplaySpawnTransform(), true);
    // The ragdoll starts from its own marker if the rider has one, else from the rider itself.
    const Transform& seat = FalldownRagdollInstanceTransform ? *FalldownRagdollInstanceTransform : transform();
    falldownRagdollObject = pump->Instantiate(kRagdollTemplate, seat.position(), seat.rotation());

    auto settings = NetworkGameController::Instance ? NetworkGameController::Instance->GCsettingSO : nullptr;
    if (FalldownObject* bike = falldownXeObject ? falldownXeObject->GetComponent<FalldownObject>() : nullptr) {
        if (bike->rig && settings) {
            // Push and spin grow with the clamped speed: a forward force setting of 2 at speed 50
            // gives 100. Without settings the wreck gets no push, only the revs and speed below.
            bike->rig->AddForce(kWorldForward * (settings->FalldownForwardForce * falldownSpeed), ForceMode::Acceleration);
            bike->rig->AddTorque(-kRight * (settings->FalldownTorqueForce * falldownSpeed), ForceMode::Acceleration);
            bike->rig->AddTorque(kUp * (settings->FalldownTorqueForce * falldownSpeed), ForceMode::Acceleration);
        }
        bike->SetRPM(xeController->outputRPM);
        bike->SetFalldownSpeed(falldownSpeed);
    }
    if (auto* ragdoll = falldownRagdollObject ? falldownRagdollObject->GetComponent<FalldownRagdollObjectController>() : nullptr)
        ragdoll->SetFalldownSpeed(falldownSpeed);
}

void NetworkPlayerController::FalldownProcess() {
    const float dt = time().fixedDeltaTime;
    // Lets the fall run out, one physics step at a time. The camera is given the speed before this
    // step's loss.
    if (falldownSpeed > 0.f) {
        if (GameplayCameraController* cameras = GameplayCameraController::Instance)
            cameras->SetToFalldownCamera(falldownSpeed *
                                         (falldownSettingSO ? falldownSettingSO->Scale_FalldownCameraTowardSpeed : 0.f));
        // At the fallback of 20 per second, a fall at 30 lasts about 1.5 seconds and one at 70
        // about 3.5.
        const float rate = falldownSettingSO ? falldownSettingSO->FalldownSpeedToZeroValue : 20.f;
        falldownSpeed = StepToward(falldownSpeed, 0.f, rate * dt);
    }
    // Outside the block above, so the rider comes back in the same step in which the speed reaches
    // 0.
    if (falldownSpeed <= 0.f) Respawn();
}

void NetworkPlayerController::Respawn() {
    DestroyCrashObject<FalldownObject>(scene(), falldownXeObject);
    DestroyCrashObject<FalldownRagdollObjectController>(scene(), falldownRagdollObject);
    const Vec3 spawn = spawnTransform ? spawnTransform->position() : transform().position();
    // x and y come from the spawn point. With the spawn at (3, 0, 5) and a fall at z = 240 the
    // rider returns to (3, 0, 240), but after a false start to (3, 0, 5).
    transform().setPosition(isDebaFailed ? spawn : Vec3{spawn.x, spawn.y, falldownZposition});
    if (spawnTransform) transform().setRotation(spawnTransform->rotation());
    if (xeController) xeController->KhoiTao();
    SetRiderBodyDown(gameObject(), false);
    // The fall destroyed the skin, so it is loaded anew, along with its smoke and exhaust sound.
    LoadOwnVisuals();
    // Points gathered before the fall are lost, while the race time runs on.
    if (wheeliePointCaculate) wheeliePointCaculate->ResetWheeliePoint();
    wheeliePoint = 0.f;
    // Cleared only now, because the position above depends on it.
    isDebaFailed = false;
    isFalldown = false;
    KeepCameraObject();
    playerState = PlayerState::ReadyToPlay;
    if (RaceTape* tape = RaceTape::Instance) tape->OnRespawn();
    // Sent last, when the own rider stands again; on the other client it makes the copy load its
    // skin.
    SendToOthers(kRespawnCall);
}

// --- the remote copy's calls ---------------------------------------------------------------

void NetworkPlayerController::ReceiveFalldownRPC() {
    // The copy's half of a fall: it only loses its skin and makes no wreck. Update then skips the
    // copy until the respawn call.
    if (xeSkinLoader) xeSkinLoader->DestroyAll();
    skinSetting = nullptr;
    // A sound still waiting for its delay belongs to the skin just removed; the next
    // LoadRemoteVisuals starts a new wait.
    if (soundRoutine_) StopRoutine(soundRoutine_);
    soundRoutine_ = 0;
    engineSoundStarted_ = false;
}

// Moves nothing: it rebuilds the skin from the same match data as at the start, and the engine
// sound follows after its delay.
void NetworkPlayerController::ReceiRespawnAfterFalldown() { LoadRemoteVisuals(); }

RL_REGISTER_COMPONENT(NetworkPlayerController)

}  // namespace rl

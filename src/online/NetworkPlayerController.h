#pragma once
// The rider object of an online race. Every client holds two: its own rider, driven like
// the offline player's (touch inputs into the drivetrain, false start, timer, falls and
// respawn, finish), and the remote copy of the other client's rider, which only shows what
// its owner streams. The networked view's ownership tells them apart.
//
// The owner streams eight values (clutch, throttle, slider, standing wheelie, RPM fraction,
// ground speed, rear grip, journey); position and rotation follow through the view's own
// transform sync, smoothed on the remote side.
#include <memory>

#include "economy/ExhoustSoundOnAbility.h"
#include "platform/core/Component.h"
#include "platform/core/Curve.h"
#include "platform/net/StreamValue.h"
#include "race/FalldownSettingSO.h"
#include "race/PlayerState.h"

namespace rl {

class AudioListener;
class AudioMixer;
class GameObject;
class NetworkView;
class SkinSetting;
class Transform;
class WheeliePointCaculate;
class XeController;
class XeSkinLoader;

class NetworkPlayerController : public Component {
    RL_COMPONENT(NetworkPlayerController)
public:
    static constexpr const char* kCrashBikeTemplate = "Game Play Object/Falldown Xe Object";
    static constexpr const char* kRagdollTemplate = "Game Play Object/Falldown Rag Doll Object";
    static constexpr const char* kFalldownCall = "ReceiveFalldownRPC";
    static constexpr const char* kRespawnCall = "ReceiRespawnAfterFalldown";
    static constexpr const char* kMineTag = "Mine Object";
    static constexpr const char* kOcTag = "Oc Object";
    // The remote copy's engine sound starts this long after the copy (or its respawn).
    static constexpr float kRemoteSoundDelay = 1.f;

    // Streamed values outside these ranges are refused like values of the wrong type.
    static constexpr float kMaxStreamedSpeed = 500.f;  // km/h
    static constexpr float kMinStreamedJourney = -1.f, kMaxStreamedJourney = 3.f;

    Transform* spawnTransform = nullptr;
    GameObject* audioListenerObject = nullptr;
    Transform* CameraInstanceTranform = nullptr;
    Transform* CameraFollowPivot = nullptr;
    Transform* FalldownRagdollInstanceTransform = nullptr;
    std::shared_ptr<AudioMixer> fxMixer;
    Curve WindNoiseVolumeOnSpeed;
    XeSkinLoader* xeSkinLoader = nullptr;
    ExhoustSoundOnAbility exhoustSoundValue;
    XeController* xeController = nullptr;
    WheeliePointCaculate* wheeliePointCaculate = nullptr;
    SkinSetting* skinSetting = nullptr;
    PlayerState playerState = PlayerState::Initialize;
    std::shared_ptr<FalldownSettingSO> falldownSettingSO;
    bool DebaSignal = false;
    float timer = 0.f;
    bool isDebaFailed = false;
    bool isFalldown = false;
    float falldownSpeed = 0.f;
    float falldownZposition = 0.f;
    GameObject* falldownXeObject = nullptr;
    GameObject* falldownRagdollObject = nullptr;
    bool isOcBopCon = false;
    bool isOcTangGa = false;
    float ocWheelieSlider = 0.f;
    bool ocUpStandWheelie = false;
    float ocRPM = 0.f;
    float ocSpeed = 0.f;
    float ocDoBamBanh = 1.f;
    float wheeliePoint = 0.f;
    float mineJourney = 0.f;

    // This client's own rider, while it exists.
    static NetworkPlayerController* MineInstance() { return mineInstance; }

    bool isMine() const;
    XeController* Out_XeController() const { return xeController; }
    float Out_Timer() const { return timer; }
    float Out_wheeliePoint() const { return getCurrentWheeliePoint(); }
    float getCurrentWheeliePoint() const;
    AudioListener* GetListener() const;
    // The remote copy's engine sound has been made (1 s after it started or respawned).
    bool hasEngineSound() const { return engineSoundStarted_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    void OnCanVachXuatPhat();
    void OnCanVachDich();
    void SetToFightState() { DebaSignal = true; }
    void SetToDoneState() { playerState = PlayerState::Done; }
    void OnUpGear();

    // The state stream: written by the owner, read by the remote copy. A value of another
    // type, not finite or out of its range stops the reading; what was read before stays.
    StreamValues WriteStream() const;
    bool ReadStream(const StreamValues& values);

    // Remote calls from the owner of this rider.
    void ReceiveFalldownRPC();
    void ReceiRespawnAfterFalldown();

    template <class V>
    void Fields(V& v) {
        v("audioListenerObject", audioListenerObject);
        v("CameraInstanceTranform", CameraInstanceTranform);
        v("CameraFollowPivot", CameraFollowPivot);
        v("FalldownRagdollInstanceTransform", FalldownRagdollInstanceTransform);
        v("fxMixer", fxMixer);
        v("WindNoiseVolumeOnSpeed", WindNoiseVolumeOnSpeed);
        v("xeSkinLoader", xeSkinLoader);
    }

private:
    void StartOwn();
    void StartRemote();
    void LoadOwnVisuals();
    void LoadRemoteVisuals();
    void KeepCameraObject();
    void JourneyCaculate();
    void VeVachXuatPhat();
    void FalldownCheck();
    void FalldownProcess();
    void Respawn();
    void SendToOthers(const char* call);
    Routine DebaTry();
    Routine RemoteEngineSound();

    static inline NetworkPlayerController* mineInstance = nullptr;
    NetworkView* view_ = nullptr;
    bool started_ = false;
    bool engineSoundStarted_ = false;
    RoutineId soundRoutine_ = 0;
};

}  // namespace rl

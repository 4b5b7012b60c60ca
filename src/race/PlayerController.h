/*
 * Declares the rider component that other code reaches through PlayerController::Instance. Outside
 * code reports events to it: the start signal through SetToFightState, line crossings through
 * OnCanVachXuatPhat and OnCanVachDich, and gear taps. The signal has to come before the start line
 * is crossed, otherwise the crossing counts as a false start. Those events change the state
 * fields, and Update and FixedUpdate act on them.
 */
#pragma once
// The local player's bike in an offline race: sets it up from the saved choices, feeds the
// touch inputs into the drivetrain every physics step, handles the false start, the race
// timer, automatic up-shifts, the share of the track covered, the finish, the wind noise,
// and falls with their respawn.
#include <memory>

#include "economy/ExhoustSoundOnAbility.h"
#include "platform/core/Component.h"
#include "platform/core/Curve.h"
#include "platform/core/SceneInstance.h"
#include "race/FalldownSettingSO.h"
#include "race/PlayerState.h"
#include "race/replay/RaceRecording.h"

namespace rl {

class AudioListener;
class AudioMixer;
class GameObject;
class SkinSetting;
class Transform;
class WheeliePointCaculate;
class XeController;
class XeSkinLoader;

class PlayerController : public Component, public SceneInstance<PlayerController> {
    RL_COMPONENT(PlayerController)
public:
    // Templates that FalldownCheck spawns in place of the bike and rider during a fall.
    static constexpr const char* kCrashBikeTemplate = "Game Play Object/Falldown Xe Object";
    static constexpr const char* kRagdollTemplate = "Game Play Object/Falldown Rag Doll Object";

    // Start replaces this with the track's own spawn point when there is a track.
    Transform* spawnTransform = nullptr;
    Transform* CameraInstanceTranform = nullptr;
    Transform* CameraFollowPivot = nullptr;
    Transform* FalldownRagdollInstanceTransform = nullptr;
    std::shared_ptr<AudioMixer> fxMixer;
    // Maps the bike's current speed to the mixer's wind volume, evaluated on each physics step.
    Curve WindNoiseVolumeOnSpeed;
    AudioListener* audioListener = nullptr;
    XeSkinLoader* xeSkinLoader = nullptr;
    ExhoustSoundOnAbility exhoustSoundValue;
    XeController* xeController = nullptr;
    WheeliePointCaculate* wheeliePointCaculate = nullptr;
    SkinSetting* skinSetting = nullptr;
    // Selects what FixedUpdate does with the controls: ride, brake or nothing.
    PlayerState playerState = PlayerState::Initialize;
    std::shared_ptr<FalldownSettingSO> falldownSettingSO;
    // True once the race is on. Until then the timer and the automatic shifts stand still.
    bool DebaSignal = false;
    float timer = 0.f;
    float mineJourney = 0.f;
    // Set from a false start until the rider is back at the start. Meanwhile the finish is ignored
    // and a fall respawns at the spawn point.
    bool isDebaFailed = false;
    bool isFalldown = false;
    // What is left of the fall, counted down to 0; it is not the bike's speed.
    float falldownSpeed = 0.f;
    float falldownZposition = 0.f;
    // Both crash objects exist only during a fall; Respawn destroys them.
    GameObject* falldownXeObject = nullptr;
    GameObject* falldownRagdollObject = nullptr;
    bool autoShift = false;
    bool isWaitingToShift = false;
    // Seconds after an automatic up-shift before the next one may follow.
    float shiftWaitingTimes = 0.f;

    XeController* Out_XeController() const { return xeController; }
    float Out_Timer() const { return timer; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    void OnCanVachXuatPhat();
    void OnCanVachDich();
    // Starts the timer and makes crossing the start line legal; Start sets the flag back to false.
    void SetToFightState() { DebaSignal = true; }
    float getCurrentWheeliePoint() const;
    // The gear buttons (and keys): ignored while a recorded race plays back.
    void OnUpGear();
    void OnDownGear();

    // Only these fields are offered to the visitor. Race state is left out, and Start sets it up
    // afresh.
    template <class V>
    void Fields(V& v) {
        v("spawnTransform", spawnTransform);
        v("CameraInstanceTranform", CameraInstanceTranform);
        v("CameraFollowPivot", CameraFollowPivot);
        v("FalldownRagdollInstanceTransform", FalldownRagdollInstanceTransform);
        v("fxMixer", fxMixer);
        v("WindNoiseVolumeOnSpeed", WindNoiseVolumeOnSpeed);
        v("audioListener", audioListener);
        v("xeSkinLoader", xeSkinLoader);
        v("autoShift", autoShift);
        v("shiftWaitingTimes", shiftWaitingTimes);
    }

private:
    void ShiftUp();
    void ApplyRecordedTap(const RecordedGearTap& tap);
    float DistancePastStart() const;
    void LoadVisuals();
    void KeepCameraObject();
    void autoShiftControl();
    void JourneyCaculate();
    void VeVachXuatPhat();
    void FalldownCheck();
    void FalldownProcess();
    void Respawn(Vec3 position);
    void DestroyCrashObjects();
    Routine DebaTry();
    Routine ShiftDelay();
};

}  // namespace rl

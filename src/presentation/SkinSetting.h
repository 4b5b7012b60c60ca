#pragma once
// The visual of one bike: turns the drivetrain's outputs, written in every frame by the
// controller that drives the bike, into suspension, wheel spin, front-end wobble, the rider's
// pose and smoke. It also owns the bike's engine-sound module and exhaust smoke.
//
// Fork and swingarm values run from 0 to 1 between two authored extremes: the fork's 0 is
// compressed (a braking dive) and 1 extended (throttle, wheelie); the swingarm's 0 is squatted
// (throttle) and 1 lifted (braking while moving).
#include <memory>
#include <string>

#include "economy/ExhoustSoundOnAbility.h"
#include "economy/RacerSkinInformation.h"
#include "platform/core/Component.h"
#include "platform/core/Curve.h"
#include "platform/core/Types.h"
#include "presentation/RacerRiggingPivot.h"

namespace rl {

class Animator;
class AudioListener;
class ExhoustSmokeVFX;
class ExhoustSoundModule;
class GameObject;
class ParticleSystem;
class RacerSetting;
class XeControllerSettingSO;

class SkinSetting : public Component {
    RL_COMPONENT(SkinSetting)
public:
    static constexpr const char* kRacerTemplate = "Game Play Object/Racer Object";
    static constexpr float kMaxWheelSpeed = 120.f;
    static constexpr float kWheelDegreesPerSpeed = 18.f;  // degrees per second per speed unit
    static constexpr float kFreeSpinDegrees = 400.f;      // per second, a tyre without any grip
    static constexpr float kTyreSmokeRate = 30.f;         // particles per second without grip
    static constexpr float kFrontSpinDown = 5.f;          // front wheel slow-down in a wheelie, per second
    static constexpr float kProbeDrop = 5.f;              // ground probe: end point below its start
    static constexpr float kProbeRange = 20.f;

    std::string ExhoustSoundModuleTemplate;  // template of the engine-sound module; may be empty
    ExhoustSoundModule* exhoustSoundModule = nullptr;
    ParticleSystem* XoayBanhSmoke = nullptr;  // rear tyre smoke
    ExhoustSmokeVFX* exhoustSmokeVFX = nullptr;
    Transform* FrontCollider = nullptr;
    Transform* BanhTruocMesh = nullptr;  // front wheel
    Transform* RearCollider = nullptr;
    GameObject* BanhSauMesh = nullptr;   // rear wheel
    Transform* DanChanTruoc_Transform = nullptr;  // steering front end
    Transform* DCT_TurnRight_Transform = nullptr;
    Transform* DCT_TurnLeft_Transform = nullptr;
    Transform* PhuocTruocTransform = nullptr;  // sliding part of the fork
    Transform* Min_NhungPhuocTruoc = nullptr;
    Transform* Max_NhungPhuocTruoc = nullptr;
    float phuocTruocPosition = 0.5f;
    float PhuocTruoc_PositionTarget = 0.5f;
    float Spring_PhuocTruoc = 1.f;
    float Damper_PhuocTruoc = 1.f;
    Curve ApplyTurningOnAngle;  // wheelie angle to wobble weight
    Curve TurnDirectionOnTime;  // seconds into the wheelie to wobble (0 left, 0.5 straight, 1 right)
    float dctTurningValue = 0.5f;
    float wheelieTimes = 0.f;
    Transform* GapSauTransform = nullptr;  // rear swingarm
    Transform* Min_NhungPhuocSau = nullptr;
    Transform* Max_NhungPhuocSau = nullptr;
    float phuocSauPosition = 0.5f;
    float PhuocSau_PositionTarget = 0.5f;
    float Spring_PhuocSau = 1.f;
    float Damper_PhuocSau = 1.f;
    Curve MovingSwitchCurve;
    Animator* MongAnimator = nullptr;   // hip
    Animator* TayAnimator = nullptr;    // arms
    Animator* BodyAnimator = nullptr;
    Animator* ChanAnimator = nullptr;   // legs
    Transform* start_RayTransform = nullptr;
    Transform* end_RayTransform = nullptr;
    RacerRiggingPivot racerRiggingPivot;
    RacerSetting* racerSetting = nullptr;
    GameObject* racerObject = nullptr;
    Vec3 LookPivot{0.f};

    // Inputs, written every frame by the rider controllers.
    float RPM = 0.f;
    float phanTramRPM = 0.f;
    bool isBopCon = false;  // clutch pulled
    bool isTangGa = false;  // throttle open
    bool isBrake = false;
    float wheeliePower = 0.f;
    float moveSpeed = 0.f;
    float RearFrictionValue = 1.f;  // 1: full grip
    bool isWheelie = false;
    bool isUpStandWheelie = false;
    float wheelieAngle = 0.f;

    float TocDoQuayBanhTruoc = 0.f;  // front wheel spin speed
    float movingAnimationValue = 0.f;
    std::shared_ptr<XeControllerSettingSO> xeControllerSettingSO;

    template <class V>
    void Fields(V& v) {
        v("ExhoustSoundModuleTemplate", ExhoustSoundModuleTemplate);
        v("exhoustSoundModule", exhoustSoundModule);
        v("XoayBanhSmoke", XoayBanhSmoke);
        v("exhoustSmokeVFX", exhoustSmokeVFX);
        v("FrontCollider", FrontCollider);
        v("BanhTruocMesh", BanhTruocMesh);
        v("RearCollider", RearCollider);
        v("BanhSauMesh", BanhSauMesh);
        v("DanChanTruoc_Transform", DanChanTruoc_Transform);
        v("DCT_TurnRight_Transform", DCT_TurnRight_Transform);
        v("DCT_TurnLeft_Transform", DCT_TurnLeft_Transform);
        v("PhuocTruocTransform", PhuocTruocTransform);
        v("Min_NhungPhuocTruoc", Min_NhungPhuocTruoc);
        v("Max_NhungPhuocTruoc", Max_NhungPhuocTruoc);
        v("phuocTruocPosition", phuocTruocPosition);
        v("PhuocTruoc_PositionTarget", PhuocTruoc_PositionTarget);
        v("Spring_PhuocTruoc", Spring_PhuocTruoc);
        v("Damper_PhuocTruoc", Damper_PhuocTruoc);
        v("ApplyTurningOnAngle", ApplyTurningOnAngle);
        v("TurnDirectionOnTime", TurnDirectionOnTime);
        v("dctTurningValue", dctTurningValue);
        v("wheelieTimes", wheelieTimes);
        v("GapSauTransform", GapSauTransform);
        v("Min_NhungPhuocSau", Min_NhungPhuocSau);
        v("Max_NhungPhuocSau", Max_NhungPhuocSau);
        v("phuocSauPosition", phuocSauPosition);
        v("PhuocSau_PositionTarget", PhuocSau_PositionTarget);
        v("Spring_PhuocSau", Spring_PhuocSau);
        v("Damper_PhuocSau", Damper_PhuocSau);
        v("MovingSwitchCurve", MovingSwitchCurve);
        v("MongAnimator", MongAnimator);
        v("TayAnimator", TayAnimator);
        v("BodyAnimator", BodyAnimator);
        v("ChanAnimator", ChanAnimator);
        v("start_RayTransform", start_RayTransform);
        v("end_RayTransform", end_RayTransform);
        v("racerRiggingPivot", racerRiggingPivot);
        v("racerSetting", racerSetting);
        v("racerObject", racerObject);
        v("LookPivot", LookPivot);
        v("RPM", RPM);
        v("phanTramRPM", phanTramRPM);
        v("isBopCon", isBopCon);
        v("isTangGa", isTangGa);
        v("isBrake", isBrake);
        v("wheeliePower", wheeliePower);
        v("moveSpeed", moveSpeed);
        v("RearFrictionValue", RearFrictionValue);
        v("isWheelie", isWheelie);
        v("isUpStandWheelie", isUpStandWheelie);
        v("wheelieAngle", wheelieAngle);
        v("TocDoQuayBanhTruoc", TocDoQuayBanhTruoc);
        v("movingAnimationValue", movingAnimationValue);
        v("xeControllerSettingSO", xeControllerSettingSO);
    }

    // The rider on this bike, dressed; with setHideOnFPSview its head, helmet and shirt are
    // hidden from the first-person camera.
    void KhoiTaoRacer(const RacerSkinInformation& racerSkinInf, bool setHideOnFPSview);
    // The engine-sound module of this bike, when the skin names one that exists.
    void InstantiateExhoustSound(const ExhoustSoundOnAbility& exhoustValue, AudioListener* listener, bool isUseForMine);
    void PlaySmokeVFX();
    void OnShift();
    void DestroyRacerObject();
    RacerSetting* getRacerSkinSetting() const { return racerSetting; }

    void Awake() override;
    void Update() override;

    // The frame's steps, public so that tests can run one at a time.
    void UpdateFrontFork(float dt);
    void UpdateRearSwingarm(float dt);
    void UpdateGroundProbe();
    void UpdateRiderRig();
    void UpdateFrontEndWobble(float dt);
    void SetMovingState(bool moving, float dt);
    void RotateFrontWheel(float speed, float dt);
    void RotateRearWheel(float speed, float dt);

private:
    void SetAnimatorBool(Animator* a, const char* parameter, bool value);
    void SetAnimatorFloat(Animator* a, const char* parameter, float value);
};

}  // namespace rl

/*
 * Animates one bike from the input fields that its driver writes, and creates the rider and the
 * engine sound that go with it. Update eases the fork and swingarm, probes the ground, pins the
 * rider to the skin's pivots, sets the animators, feeds smoke and sound, and spins the wheels
 * last. The eased values persist between frames, so each step moves on from where the last one
 * stopped. Absent transforms, animators and effects are skipped, which lets a skin leave parts
 * out.
 */
#include "presentation/SkinSetting.h"

#include <algorithm>

#include "physics/XeControllerSettingSO.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "presentation/ExhoustSmokeVFX.h"
#include "presentation/ExhoustSoundModule.h"
#include "presentation/RacerSetting.h"

namespace rl {
namespace {

// The sound module takes RPM and throttle each frame once it offers a way to; until then the
// skin simply has nothing to hand it.
template <class Module>
void FeedEngineSound(Module& module, float rpmPercent, bool throttle) {
    if constexpr (requires { module.SetRPM(rpmPercent, throttle); }) module.SetRPM(rpmPercent, throttle);
}

// The choice is made at compile time: a module with a SetUseForMine call gets that, otherwise its
// isMine field is written directly.
template <class Module>
void MarkAsMine(Module& module, bool mine) {
    if constexpr (requires { module.SetUseForMine(mine); }) {
        module.SetUseForMine(mine);
    } else {
        module.isMine = mine;
    }
}

// Blends the four components and renormalises, cheaper than a slerp though not at constant turning
// speed. The weight is used as given, so limiting it is up to the caller.
Quat Nlerp(Quat a, Quat b, float t) {
    if (glm::dot(a, b) < 0.f) b = -b;  // the short way round
    return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                               a.z + (b.z - a.z) * t));
}

// If either side is unset, the target keeps the pose it had.
void CopyPose(Transform* from, Transform* to) {
    if (from && to) to->SetPositionAndRotation(from->position(), from->rotation());
}

}  // namespace

void SkinSetting::Awake() {
    RPM = 0.f;
    phanTramRPM = 0.f;
    wheelieAngle = 0.f;
    TocDoQuayBanhTruoc = 0.f;
    movingAnimationValue = 0.f;
    moveSpeed = 0.f;
    isBopCon = false;
    isTangGa = false;
    RearFrictionValue = 1.f;
    dctTurningValue = 0.5f;
    // Start both suspension values at rest, so the first frame doesn't ease in from a stored
    // position.
    phuocTruocPosition = PhuocTruoc_PositionTarget;
    phuocSauPosition = PhuocSau_PositionTarget;
    xeControllerSettingSO = Resources::Load<XeControllerSettingSO>(XeControllerSettingSO::kPath);
}

void SkinSetting::KhoiTaoRacer(const RacerSkinInformation& racerSkinInf, bool setHideOnFPSview) {
    // The previous rider goes first, so the bike carries one at a time.
    DestroyRacerObject();
    // Without a hip pivot the rider is placed at the skin's own origin.
    Transform* hips = racerRiggingPivot.MongPivot ? racerRiggingPivot.MongPivot : &transform();
    racerObject = Templates::Instantiate(scene(), kRacerTemplate, hips->position(), hips->rotation(), &transform());
    if (!racerObject) return;
    racerSetting = racerObject->GetComponent<RacerSetting>();
    // The object stays in the scene in this case, but Update won't pose it because racerSetting is
    // null.
    if (!racerSetting) return;
    racerSetting->setRacerSkin(racerSkinInf, setHideOnFPSview);
    racerSetting->EnableRig(true);
}

void SkinSetting::InstantiateExhoustSound(const ExhoustSoundOnAbility& exhoustValue, AudioListener* listener,
                                          bool isUseForMine) {
    // A skin without a module, or one whose module is not made yet, stays silent.
    if (ExhoustSoundModuleTemplate.empty() || !Templates::Exists(ExhoustSoundModuleTemplate)) return;
    GameObject* made = Templates::Instantiate(scene(), ExhoustSoundModuleTemplate, transform().position(),
                                              transform().rotation(), &transform());
    if (!made) return;
    exhoustSoundModule = made->GetComponent<ExhoustSoundModule>();
    if (!exhoustSoundModule) return;
    MarkAsMine(*exhoustSoundModule, isUseForMine);
    exhoustSoundModule->SetListener(listener);
    exhoustSoundModule->Adjust(exhoustValue.volumeValue, exhoustValue.pitchValue);
}

void SkinSetting::PlaySmokeVFX() {
    if (exhoustSmokeVFX) exhoustSmokeVFX->PlayVFX();
}

void SkinSetting::OnShift() {
    if (exhoustSoundModule) exhoustSoundModule->OnShift();
}

void SkinSetting::DestroyRacerObject() {
    // The rider may already have been destroyed elsewhere. Clearing both pointers afterwards keeps
    // Update from posing a rider that is gone.
    if (racerObject && !racerObject->isDestroyed()) scene().Destroy(*racerObject);
    racerObject = nullptr;
    racerSetting = nullptr;
}

void SkinSetting::SetAnimatorBool(Animator* a, const char* parameter, bool value) {
    if (a) a->SetBool(parameter, value);
}

void SkinSetting::SetAnimatorFloat(Animator* a, const char* parameter, float value) {
    if (a) a->SetFloat(parameter, value);
}

void SkinSetting::Update() {
    // A culled scene freezes the whole visual: eased values, timers and wheel angles stay as they
    // were.
    if (scene().presentationCulled()) return;
    const float dt = time().deltaTime;
    UpdateFrontFork(dt);
    UpdateRearSwingarm(dt);
    // Must come before SetMovingState, which takes the standing foot's height from the probe's end
    // point.
    UpdateGroundProbe();
    if (racerObject && racerSetting && !racerObject->isDestroyed()) UpdateRiderRig();
    SetAnimatorBool(TayAnimator, "isTangGa", isTangGa);
    SetAnimatorFloat(BodyAnimator, "Wheelie Slider", wheeliePower);
    SetAnimatorFloat(MongAnimator, "Wheelie Slider", wheeliePower);
    UpdateFrontEndWobble(dt);
    if (moveSpeed > 0.f) {
        SetMovingState(true, dt);
    } else if (!isWheelie) {
        SetMovingState(false, dt);
    }  // standing still on the rear wheel: keep the pose as it is
    SetAnimatorBool(ChanAnimator, "isWheelie", isUpStandWheelie);
    SetAnimatorBool(BodyAnimator, "isWheelie", isUpStandWheelie);
    SetAnimatorBool(MongAnimator, "isWheelie", isUpStandWheelie);
    if (exhoustSmokeVFX) {
        exhoustSmokeVFX->isTangGa = isTangGa;
        exhoustSmokeVFX->PhanTramRPM = phanTramRPM;
        exhoustSmokeVFX->AdjustExhoustSmoke();
    }
    // The module receives a percentage: 0.5 becomes 50.
    if (exhoustSoundModule) FeedEngineSound(*exhoustSoundModule, phanTramRPM * 100.f, isTangGa);

    // In a wheelie the front wheel coasts down, from 20 to 0 in 4 seconds. On the ground it takes
    // the bike's speed at once.
    TocDoQuayBanhTruoc = isWheelie ? StepToward(TocDoQuayBanhTruoc, 0.f, kFrontSpinDown * dt) : moveSpeed;
    // The scaling below works on a copy, so the spin-down continues from the unscaled speed next
    // frame.
    float groundSpeed = TocDoQuayBanhTruoc;
    if (xeControllerSettingSO) {
        groundSpeed *= xeControllerSettingSO->SpeedOnTiresFriction.Evaluate(RearFrictionValue) *
                       xeControllerSettingSO->MoveSpeedScale;
    }
    RotateFrontWheel(groundSpeed, dt);
    RotateRearWheel(moveSpeed, dt);
}

void SkinSetting::UpdateFrontFork(float dt) {
    float target = PhuocTruoc_PositionTarget;
    float rate = Damper_PhuocTruoc;
    // The first matching case wins: a wheelie extends the fork even under braking, and when there
    // is no wheelie, a pulled clutch or a brake held at standstill keeps the throttle from
    // extending it. With no match it returns to rest at the damper rate.
    if (isWheelie) {
        target = 1.f, rate = Spring_PhuocTruoc;
    } else if (isBrake && moveSpeed > 0.f) {
        target = 0.f, rate = Spring_PhuocTruoc;
    } else if (isBrake || isBopCon) {
        // at rest
    } else if (isTangGa) {
        target = 1.f, rate = Spring_PhuocTruoc;
    }
    // Rates are blend units per second: from 0.5 toward 1 at rate 1, 0.02 s gives 0.52. A negative
    // rate counts as 0 and holds the fork still.
    phuocTruocPosition = StepToward(phuocTruocPosition, target, std::max(rate, 0.f) * dt);
    if (PhuocTruocTransform && Min_NhungPhuocTruoc && Max_NhungPhuocTruoc) {
        const float w = Clamp01(phuocTruocPosition);
        PhuocTruocTransform->setPosition(glm::mix(Min_NhungPhuocTruoc->position(), Max_NhungPhuocTruoc->position(), w));
    }
}

void SkinSetting::UpdateRearSwingarm(float dt) {
    float target = PhuocSau_PositionTarget;
    float rate = Damper_PhuocSau;
    // Here a wheelie has no case of its own, so an open throttle squats the rear in one too.
    // Braking comes first, and a pulled clutch cancels the throttle's squat.
    if (isBrake && moveSpeed > 0.f) {
        target = 1.f, rate = Damper_PhuocSau;
    } else if (isBrake) {
        // The target stays at rest; only the return uses the spring rate.
        rate = Spring_PhuocSau;
    } else if (isBopCon) {
        // at rest, damped
    } else if (isTangGa) {
        target = 0.f, rate = Spring_PhuocSau;
    }
    phuocSauPosition = StepToward(phuocSauPosition, target, std::max(rate, 0.f) * dt);
    if (GapSauTransform && Min_NhungPhuocSau && Max_NhungPhuocSau) {
        GapSauTransform->setRotation(
            Nlerp(Min_NhungPhuocSau->rotation(), Max_NhungPhuocSau->rotation(), Clamp01(phuocSauPosition)));
    }
}

void SkinSetting::UpdateGroundProbe() {
    if (!start_RayTransform || !end_RayTransform) return;
    const Vec3 start = start_RayTransform->position();
    // This is the fallback when the ray finds nothing. The ray reaches further than the fallback,
    // so ground 12 units down is still found and replaces the 5-unit drop.
    end_RayTransform->setPosition(start - kUp * kProbeDrop);
    PhysicsWorld* physics = scene().FindSystem<PhysicsWorld>();
    RaycastHit hit;
    if (physics && physics->Raycast(start, -kUp, kProbeRange, hit)) end_RayTransform->setPosition(hit.point);
}

void SkinSetting::UpdateRiderRig() {
    const RacerRiggingPivot& p = racerRiggingPivot;
    RacerSetting& r = *racerSetting;
    LookPivot = transform().position() + p.LookOffset;
    if (r.LookTarget) r.LookTarget->setPosition(LookPivot);
    CopyPose(p.MongPivot, &racerObject->transform());
    CopyPose(p.VaiPivot, r.BodyTarget);
    CopyPose(p.LungTarget, r.LungTarget);
    CopyPose(p.TayPhaiPivot, r.TayPhaiTarget);
    CopyPose(p.CuiTroPhaiPivot, r.CuiTroPhaiTarget);
    CopyPose(p.TayTraiPivot, r.TayTraiTarget);
    CopyPose(p.CuiTroTraiPivot, r.CuiTroTraiTarget);
    // The right foot follows the offset transform instead of its pivot, because SetMovingState
    // moves that one between peg and ground. The left foot stays on its pivot.
    CopyPose(p.ChanPhai_IKOffset, r.ChanPhaiTarget);
    CopyPose(p.DauGoiPhaiPivot, r.DauGoiPhaiTarget);
    CopyPose(p.ChanTraiPivot, r.ChanTraiTarget);
    CopyPose(p.DauGoiTraiPivot, r.DauGoiTraiTarget);
}

void SkinSetting::UpdateFrontEndWobble(float dt) {
    if (isWheelie) {
        wheelieTimes += dt;
        const float d = TurnDirectionOnTime.Evaluate(wheelieTimes);
        const float w = Clamp01(ApplyTurningOnAngle.Evaluate(wheelieAngle));
        // The weight scales the distance from straight: a direction of 0.8 at weight 0.5 gives
        // 0.65, and weight 0 gives 0.5.
        dctTurningValue = 0.5f + (d - 0.5f) * w;
    } else {
        dctTurningValue = 0.5f;
        // Resetting the clock makes the next wheelie play the wobble curve from its beginning.
        wheelieTimes = 0.f;
    }
    if (DanChanTruoc_Transform && DCT_TurnLeft_Transform && DCT_TurnRight_Transform) {
        DanChanTruoc_Transform->setRotation(
            Nlerp(DCT_TurnLeft_Transform->rotation(), DCT_TurnRight_Transform->rotation(), dctTurningValue));
    }
}

void SkinSetting::SetMovingState(bool moving, float dt) {
    SetAnimatorBool(ChanAnimator, "isMoving", moving);
    RacerRiggingPivot& p = racerRiggingPivot;
    if (moving) {
        // A full blend into riding takes one second; the blend back to standing below takes half
        // that.
        movingAnimationValue = StepToward(movingAnimationValue, 1.f, 1.f * dt);
        if (p.ChanPhai_IKOffset) p.ChanPhai_IKOffset->setLocalPosition(Vec3{0.f});
    } else {
        movingAnimationValue = StepToward(movingAnimationValue, 0.f, 2.f * dt);
        if (p.ChanPhai_IKOffset && p.ChanPhaiPivot && end_RayTransform) {
            const Vec3 peg = p.ChanPhaiPivot->position();
            // The foot stays straight below or above the peg and takes only its height from the
            // ground. With ground at 0.2 and an offset of 0.1 it sits at 0.3.
            p.ChanPhai_IKOffset->setPosition(
                Vec3{peg.x, end_RayTransform->position().y + p.Stand_IKoffset_Distance.y, peg.z});
        }
    }
    // The curve shapes only what the animators receive; the stored value stays linear, so the
    // timing doesn't depend on the curve.
    const float movingValue = MovingSwitchCurve.Evaluate(movingAnimationValue);
    SetAnimatorFloat(BodyAnimator, "Moving value", movingValue);
    SetAnimatorFloat(MongAnimator, "Moving value", movingValue);
}

void SkinSetting::RotateFrontWheel(float speed, float dt) {
    // Speed 10 turns the wheel 180 degrees per second, and the cap holds it to 2160, or six turns
    // per second.
    const float s = std::min(speed, kMaxWheelSpeed);
    if (BanhTruocMesh) {
        BanhTruocMesh->Rotate(Vec3{s * kWheelDegreesPerSpeed * dt, 0.f, 0.f});
        if (FrontCollider) {
            const Vec3 wheel = BanhTruocMesh->position();
            FrontCollider->setPosition(Vec3{transform().position().x, wheel.y, wheel.z});
        }
    }
}

void SkinSetting::RotateRearWheel(float speed, float dt) {
    const float s = std::min(speed, kMaxWheelSpeed);
    // Friction 0.25 leaves a slip of 0.75, which adds 300 degrees per second of spin and emits
    // 22.5 particles per second.
    const float slip = 1.f - RearFrictionValue;
    if (BanhSauMesh) {
        Transform& wheel = BanhSauMesh->transform();
        wheel.Rotate(Vec3{s * kWheelDegreesPerSpeed * dt, 0.f, 0.f});
        // Added apart from the road speed, so a slipping tyre spins even when the bike stands
        // still.
        wheel.Rotate(Vec3{slip * kFreeSpinDegrees * dt, 0.f, 0.f});
    }
    // The clamp keeps the emission rate from going negative if friction rises above 1.
    if (XoayBanhSmoke) XoayBanhSmoke->emissionRate = kTyreSmokeRate * Clamp01(slip);
    if (BanhSauMesh && RearCollider) RearCollider->setPosition(BanhSauMesh->transform().position());
}

RL_REGISTER_COMPONENT(SkinSetting)

}  // namespace rl

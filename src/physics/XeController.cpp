/*
 * Turns clutch, throttle, brake and wheelie input into forward motion, one fixed step at a time.
 * Load RPM is the state that drives it: its fraction, times the top speed of the current gear,
 * gives the road speed. A step measures the wheelie, refreshes the derived values, runs either the
 * clutch or the moving branch and then displaces the body. Over-rev built up with the clutch
 * pulled feeds the force and grip curves after the release. A set-up call must succeed before a
 * step does anything.
 */
#include "physics/XeController.h"

#include <algorithm>
#include <string>

#include "economy/ChosenBikeInformation.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/physics/Rigidbody.h"
#include "race/InputManager.h"

namespace rl {

void XeController::Awake() {
    rig = GetComponent<Rigidbody>();
    if (!rig) Log::Error("XeController on '" + name() + "' has no Rigidbody; the bike moves without physics");
    xeControllerSettingSO = XeControllerSettingSO::GetLocalFile();
}

float XeController::StepTime() const { return time().fixedDeltaTime; }

// Gear starts at 1 because the lower bound of gear g is read from entry g - 1. Speed, over-rev and
// dash are left as they were. An engine with problems stays uninitialised, so steps and shifts are
// ignored.
void XeController::SetUp(const EngineOption& tunedEngine) {
    engineOption = tunedEngine;
    RearTireFriction = 1.f;
    CurrentGear = 1;
    loadRPM = 1000.f;
    const auto problems = engineOption.Problems();
    for (const auto& p : problems) Log::Error("engine of '" + name() + "': " + p);
    initialised_ = problems.empty();
    reportedNotReady_ = false;
}

void XeController::KhoiTao(const EngineOption& tunedEngine) {
    SetUp(tunedEngine);
    unOverflowTimes = 0.f;
    if (InputManager* input = InputManager::Instance) {
        if (engineOption.engineProperties().tranmissionType() == TranmissionType::Manual) {
            input->SetToManualController();
        } else {
            input->SetToAutomaticController();
        }
    }
}

void XeController::KhoiTao() {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    std::optional<EngineOption> engine = saves ? saves->getCurrentAdjustEngineOption() : std::nullopt;
    if (!engine) {
        Log::Error("XeController on '" + name() + "': no chosen bike to set up (is the save system in the scene?)");
        return;
    }
    KhoiTao(*engine);
}

void XeController::KhoiTaoForAI(int aiXeIndex) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    ChosenBikeInformation* chosen = saves ? saves->getCurrentChosenBikeInf() : nullptr;
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto bike = catalogue ? catalogue->getXeInformationSO(aiXeIndex) : nullptr;
    if (!chosen || !bike) {
        Log::Error("XeController on '" + name() + "': the rival's bike " + std::to_string(aiXeIndex) +
                   " cannot be set up (no catalogue or no chosen bike)");
        return;
    }
    SetUp(bike->getAdjustEngineOption(*chosen->getAbilityVarible()));
}

void XeController::KhoiTaoEngine(const EngineOption& tunedEngine) { SetUp(tunedEngine); }

bool XeController::Ready() {
    if (initialised_ && xeControllerSettingSO) return true;
    // Called every step, so the flag keeps the log to one line until the next set-up.
    if (!reportedNotReady_) {
        Log::Error("XeController on '" + name() + "' cannot drive: " +
                   (initialised_ ? "the drivetrain settings are missing" : "no usable engine was set up"));
        reportedNotReady_ = true;
    }
    return false;
}

void XeController::OnChay(bool isBopCon, bool isTangGa, bool isBrake, float wheelieSliderValue,
                          float /*wheelieDeltaValue*/) {
    if (!Ready()) return;
    const XeControllerSettingSO& s = *xeControllerSettingSO;
    const float dt = StepTime();
    bool throttle = isTangGa;

    wheelieControlValue = wheelieSliderValue;
    // Uses currentForce and isUpStandWheelie from the previous step, as VaribleCaculate has not
    // run yet; it needs wheelieControlValue set first.
    WheelieControl(isBopCon, isTangGa, isBrake);
    WheelieAngleCaculate();
    VaribleCaculate();
    OutputRPMcaculate(isBopCon, isTangGa);
    // Grip recovers by 1 per second, so a drop to 0.4 heals in 0.6 s. Done before OnMoving so that
    // the grip set on a clutch release reaches Move unchanged.
    RearTireFriction = StepToward(RearTireFriction, 1.f, 1.f * dt);
    // Braking adds to the slowdown of the branch below, which sees a closed throttle: a BrakeForce
    // of 4000 with a Slowdown_On_ThaCon of 1000 takes off 5000 RPM per second. The speed follows a
    // step later, since PhanTramRPM is already computed.
    if (isBrake) {
        loadRPM = StepToward(loadRPM, 1000.f, s.BrakeForce * dt);
        throttle = false;
    }
    if (isBopCon) {
        OnCluth(throttle);
    } else {
        OnMoving(throttle);
    }
    Move();
    // With the throttle open OnMoving has already taken one dt, so a dash that starts at 1 is over
    // in half a second.
    dashTime = StepToward(dashTime, 0.f, dt);
}

void XeController::VaribleCaculate() {
    if (!initialised_) return;
    const float dt = StepTime();
    const float maxForce = engineOption.MaxEngineForce() * 10.f;
    PhanTramRPM = RpmFraction(loadRPM);
    PhanTramOverFlow = (OverFlowTimes * 100.f / engineOption.OverflowDuration()) / 100.f;
    // Below its gear's lower bound a bike pulls as if it were at that bound.
    const float x = isRealLoadRPM() ? currentSpeed / engineOption.MaxSpeed() : engineOption.GearScale(CurrentGear - 1);
    // RPM gained per second in OnMoving. With a MaxEngineForce of 300 the cap is 3000, so 1000 to
    // 10000 RPM takes at least 3 s.
    currentForce = maxForce * Eval(engineOption.LifeForceMap, x) * Eval(engineOption.GearForceMap, PhanTramRPM) *
                   Eval(engineOption.ForceScaleOnOverflow(), PhanTramOverFlow);
    if (currentForce > maxForce) currentForce = maxForce;
    maxSpeedAtGear = engineOption.MaxSpeed() * engineOption.GearScale(CurrentGear);

    updateDeltaSpeedTime -= dt;
    if (updateDeltaSpeedTime <= 0.f) {
        updateDeltaSpeedTime = 0.1f;
        deltaSpeed = currentSpeed - oldSpeed;
        oldSpeed = currentSpeed;
    }
    if (xeControllerSettingSO) {
        // Between the two angles the flag keeps its value, which stops it flickering: with limits
        // of 60 and 50, a bike that reached 60 still counts as up at 55.
        if (wheelieAngle >= xeControllerSettingSO->startUpStandAngle) {
            isUpStandWheelie = true;
        } else if (wheelieAngle <= xeControllerSettingSO->endUpStandAngle) {
            isUpStandWheelie = false;
        }
    }
}

void XeController::OutputRPMcaculate(bool isBopCon, bool isTangGa) {
    if (isBopCon) {
        outputRPM = unloadRPM;
    } else if (PhanTramOverFlow > 0.f && isTangGa) {
        outputRPM = Lerp(loadRPM, 10000.f, PhanTramOverFlow);  // the over-rev flares toward the ceiling
    } else {
        outputRPM = std::max(loadRPM, 1000.f);
    }
    output_PhanTramRPM = RpmFraction(outputRPM);
}

void XeController::OnCluth(bool isTangGa) {
    const XeControllerSettingSO& s = *xeControllerSettingSO;
    const float dt = StepTime();
    const float duration = engineOption.OverflowDuration();
    dashTime = 0.f;
    loadRPM = StepToward(loadRPM, 1000.f, s.Slowdown_On_bopCon * dt);
    currentSpeed = PhanTramRPM * maxSpeedAtGear;  // the fraction from the start of the step
    if (!isCluth) {
        isCluth = true;
        unloadRPM = loadRPM;
        OverFlowTimes = 0.f;
    }
    if (isTangGa) {
        unloadRPM = StepToward(unloadRPM, 10000.f,
                               engineOption.TPS_Acceleration() *
                                   Eval(engineOption.TPS_Acceleration_On_PhanTramRPM(), output_PhanTramRPM) * dt);
        unOverflowTimes = 0.f;
        const float r = Eval(engineOption.RPMforOverflow(), output_PhanTramRPM);
        // At r = 1 the over-rev fills in a third of a second; at r of 0 or less it drains in a
        // full second.
        if (r > 0.f) {
            OverFlowTimes = StepToward(OverFlowTimes, duration, duration * 3.f * r * dt);
        } else {
            OverFlowTimes = StepToward(OverFlowTimes, 0.f, duration * dt);
        }
    } else {
        unloadRPM = StepToward(unloadRPM, 1000.f, engineOption.TPS_Acceleration() * dt);
        unOverflowTimes += dt;
        // Over-rev survives the first second of closed throttle, then drains over the next one.
        if (unOverflowTimes > 1.f) OverFlowTimes = StepToward(OverFlowTimes, 0.f, duration * dt);
    }
}

void XeController::OnMoving(bool isTangGa) {
    const XeControllerSettingSO& s = *xeControllerSettingSO;
    const float dt = StepTime();
    const float duration = engineOption.OverflowDuration();
    if (isCluth) {
        // The release: the gear accepts only part of the over-rev; the grip follows the whole of it.
        isCluth = false;
        unloadRPM = 1000.f;
        const float keep = Eval(engineOption.OverflowReceiveOnGear(), float(CurrentGear));
        // With a duration of 2, an over-rev of 0.9 and a keep of 0.4, the time drops from 1.8 to
        // 0.8. PhanTramOverFlow stays at 0.9 for the grip lookup below.
        if (PhanTramOverFlow > keep) OverFlowTimes = keep * 100.f * duration / 100.f;
        RearTireFriction = s.FrictionOnOverflow.Evaluate(PhanTramOverFlow);
    }
    if (isTangGa) {
        loadRPM = StepToward(loadRPM, 10000.f, currentForce * dt);
        // Spent in real time: OverFlowTimes is the seconds of over-rev left under throttle.
        OverFlowTimes = StepToward(OverFlowTimes, 0.f, dt);
        dashTime = StepToward(dashTime, 0.f, dt);
        targetSpeed = PhanTramRPM * maxSpeedAtGear;
        currentSpeed = std::min(targetSpeed, maxSpeedAtGear);
    } else {
        loadRPM = StepToward(loadRPM, 1000.f, s.Slowdown_On_ThaCon * dt);
        targetSpeed = PhanTramRPM * maxSpeedAtGear;
        if (targetSpeed < currentSpeed) currentSpeed = targetSpeed;
        switch (engineOption.engineProperties().tranmissionType()) {
            case TranmissionType::Manual: OverFlowTimes = StepToward(OverFlowTimes, 0.f, 3.f * dt); break;
            case TranmissionType::Automatic:
                if (currentSpeed > 0.f) {
                    OverFlowTimes = StepToward(OverFlowTimes, 0.f, 5.f * duration * dt);
                } else {
                    // A standing automatic winds up against its brake: full over-rev in half a second.
                    OverFlowTimes = StepToward(OverFlowTimes, duration, 2.f * duration * dt);
                }
                break;
            default: break;
        }
        dashTime = 0.f;
    }
}

void XeController::Move() {
    const XeControllerSettingSO& s = *xeControllerSettingSO;
    const float dt = StepTime();
    const float grip = s.SpeedOnTiresFriction.Evaluate(RearTireFriction);
    const float dash = s.DashForceScaleOnTime.Evaluate(dashTime);
    // Grip scales only the driven part, not the dash. A speed of 100, grip 0.8 and scale 0.3 give
    // 24 units per second, or 0.48 in a 0.02 s step.
    const Vec3 displacement = kForward * (currentSpeed * grip * s.MoveSpeedScale + dashValue * dash) * dt;
    if (rig) {
        rig->MovePosition(rig->position() + displacement);
    } else {
        transform().setPosition(transform().position() + displacement);
    }
}

void XeController::UpGear() {
    if (!initialised_ || CurrentGear >= engineOption.gearLength()) return;
    ++CurrentGear;
    // The speed stays; the RPM drops to where that speed lies in the new gear.
    const float perCent = currentSpeed * 100.f / (engineOption.MaxSpeed() * engineOption.GearScale(CurrentGear));
    // At 60 km/h in a gear that tops out at 120, this gives 50 per cent and 5500 RPM.
    loadRPM = std::clamp(perCent * 9000.f / 100.f + 1000.f, 1000.f, 10000.f);
    // Still the fraction from before the shift, as VaribleCaculate runs last; a dash keeps the
    // over-rev.
    if (PhanTramRPM > 0.99f) {  // shifted at the ceiling: a dash
        ApplyDashForce(1.f);
    } else {
        OverFlowTimes = 0.f;
        PhanTramOverFlow = 0.f;
    }
    VaribleCaculate();
}

void XeController::DownGear() {
    if (!initialised_ || CurrentGear < 2) return;
    --CurrentGear;
    VaribleCaculate();
    // Going too fast for the lower gear hits the clamp: 100 km/h against a top of 80 would need
    // 12250 RPM.
    loadRPM = std::clamp(
        1000.f + 9000.f * currentSpeed / (engineOption.MaxSpeed() * engineOption.GearScale(CurrentGear)), 1000.f,
        10000.f);
}

void XeController::WheelieControl(bool isBopCon, bool isTangGa, bool isBrake) {
    const bool driving = isTangGa && !isBopCon && !isBrake;
    if (!driving) {
        // The velocity is cleared once, on the first step without drive; later steps leave the
        // body to the physics engine.
        if (isThongGa) return;
        isThongGa = true;
        if (rig) rig->setVelocity(Vec3(0.f));
        return;
    }
    isThongGa = false;
    const XeControllerSettingSO& s = *xeControllerSettingSO;
    const Curve& scale = isUpStandWheelie ? s.WheelieForceScaleOnUpStand : s.WheelieForceScale;
    const Vec3 torque =
        kRight * Eval(engineOption.WheelieTorqueOnForce(), currentForce) * -50000.f * scale.Evaluate(wheelieControlValue);
    if (rig) rig->AddTorque(torque, ForceMode::Force);
}

void XeController::WheelieAngleCaculate() {
    wheelieAngle = std::max(0.f, AngleBetween(kForward, transform().forward()));
    isWheelie = wheelieAngle > xeControllerSettingSO->MinWheelieAngle;
}

void XeController::ApplyDashForce(float scaleValue) {
    dashTime = 1.f;
    // UpGear does not go through Ready, so the settings may be null here; the dash then has no
    // strength.
    const float perClutch = xeControllerSettingSO ? xeControllerSettingSO->DashForce_OnPer_CluthSentivity : 0.f;
    dashValue = perClutch * engineOption.CluthSetivity() * scaleValue;
}

// Tells whether the speed has reached the gear's lower bound. With a top speed of 200 and entries
// 0.3 and 0.6 for gears 1 and 2, gear 2 starts at 60 km/h; at 40 the force lookup uses 0.3 instead
// of 0.2.
bool XeController::isRealLoadRPM() const {
    return currentSpeed >= engineOption.MaxSpeed() * engineOption.GearScale(CurrentGear - 1);
}

float XeController::PhanTramSpeed_OnGear() const {
    return currentSpeed * 100.f / (engineOption.MaxSpeed() * engineOption.GearScale(CurrentGear));
}

float XeController::PhanTramMaxSpeed() const { return currentSpeed * 100.f / engineOption.MaxSpeed(); }

// The speed is not touched here; it drops when the next steps derive it from the lower RPM.
void XeController::ResetRPM() {
    loadRPM = 1000.f;
    unloadRPM = 1000.f;
}

void XeController::SetOverflowToMax() { OverFlowTimes = engineOption.OverflowDuration(); }

// Uses the angle measured in the last step; with no settings it never reports a fall.
bool XeController::CatchesFalldown() const {
    return xeControllerSettingSO && wheelieAngle >= xeControllerSettingSO->FalldownAngle;
}

RL_REGISTER_COMPONENT(XeController)

}  // namespace rl

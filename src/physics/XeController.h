#pragma once
// One bike's drivetrain: engine, clutch, gearbox, rear-tyre grip, dash and wheelie torque,
// run one physics step at a time by its rider controller through OnChay.
//
// Speed is a function of the load RPM inside the current gear; the body is moved along +Z by
// a position move each step, and only its pitch (the wheelie) is left to the physics engine.
#include <memory>

#include "economy/AiProfile.h"
#include "physics/EngineOption.h"
#include "physics/XeControllerSettingSO.h"
#include "platform/core/Component.h"

namespace rl {

class Rigidbody;

class XeController : public Component {
    RL_COMPONENT(XeController)

    EngineOption engineOption;
    Rigidbody* rig = nullptr;
    float loadRPM = 0.f;
    float unloadRPM = 0.f;
    float outputRPM = 0.f;
    float output_PhanTramRPM = 0.f;
    float PhanTramRPM = 0.f;
    float OverFlowTimes = 0.f;
    float PhanTramOverFlow = 0.f;
    float dashValue = 0.f;
    float dashTime = 0.f;
    int CurrentGear = 0;
    float currentForce = 0.f;
    float maxSpeedAtGear = 0.f;
    float targetSpeed = 0.f;
    float currentSpeed = 0.f;
    float deltaSpeed = 0.f;
    bool isWheelie = false;
    float wheelieAngle = 0.f;
    bool isUpStandWheelie = false;
    float RearTireFriction = 0.f;
    std::shared_ptr<XeControllerSettingSO> xeControllerSettingSO;
    float oldSpeed = 0.f;
    float updateDeltaSpeedTime = 0.f;
    bool isCluth = false;
    bool isThongGa = false;
    float unOverflowTimes = 0.f;
    float wheelieControlValue = 0.f;

    void Awake() override;

    // Sets up the local player's bike: the engine of the chosen bike tuned by its ability levels,
    // from the persistence component, and the touch layout that engine needs.
    void KhoiTao();
    // The same with an engine given by the caller.
    void KhoiTao(const EngineOption& tunedEngine);
    // Sets up a computer rider's bike: catalogue bike `aiXeIndex` tuned with the ability levels of
    // the player's chosen bike, so the rival grows with the player's upgrades. The touch layout
    // is not touched.
    void KhoiTaoForAI(int aiXeIndex);
    void KhoiTaoForAI(const AiProfile& aiProfile) { KhoiTaoForAI(aiProfile.xeIndex); }
    // Sets up a bike with its engine and nothing else (computer and network riders, tools).
    void KhoiTaoEngine(const EngineOption& tunedEngine);
    bool isInitialised() const { return initialised_; }

    // One physics step. isBopCon: clutch pulled; isTangGa: throttle open.
    void OnChay(bool isBopCon, bool isTangGa, bool isBrake, float wheelieSliderValue, float wheelieDeltaValue);
    void VaribleCaculate();
    void OutputRPMcaculate(bool isBopCon, bool isTangGa);
    void UpGear();
    void DownGear();
    void ResetRPM();
    void SetOverflowToMax();
    bool CatchesFalldown() const;

    // Per cent of the current gear's top speed, and of the bike's.
    float PhanTramSpeed_OnGear() const;
    float PhanTramMaxSpeed() const;

    template <class V>
    void Fields(V&) {}

private:
    void OnCluth(bool isTangGa);
    void OnMoving(bool isTangGa);
    void WheelieControl(bool isBopCon, bool isTangGa, bool isBrake);
    void WheelieAngleCaculate();
    void ApplyDashForce(float scaleValue);
    bool isRealLoadRPM() const;
    void Move();
    float StepTime() const;
    bool Ready();
    void SetUp(const EngineOption& tunedEngine);

    bool initialised_ = false;
    bool reportedNotReady_ = false;
};

}  // namespace rl

#pragma once
// Exhaust smoke of one bike: a light idle puff that shows only at idle, and a throttle plume
// whose size, speed, lifetime and amount grow with RPM while the throttle is open. The bike
// skin writes the two inputs and calls AdjustExhoustSmoke every frame.
#include "platform/core/Component.h"
#include "platform/core/Curve.h"

namespace rl {

class ParticleSystem;

class ExhoustSmokeVFX : public Component {
    RL_COMPONENT(ExhoustSmokeVFX)
public:
    static constexpr float kIdlePuffRate = 5.f;  // particles per second at idle

    ParticleSystem* GaAntiParticSystem = nullptr;  // idle smoke
    float gaAnti_VFX_deltaSpeed = 0.f;             // kept with the skin data; nothing reads it
    ParticleSystem* gaAntiEmission = nullptr;      // the idle smoke's emission, cached on Start
    ParticleSystem* TangGaVFX = nullptr;           // throttle smoke
    Curve Blend_TangGaVFX_On_RPM;                  // RPM fraction to blend weight
    float min_LifeTime = 0.f, max_LifeTime = 0.f;
    float min_startSpeed = 0.f, max_startSpeed = 0.f;
    float min_startSize = 0.f, max_startSize = 0.f;
    float low_RPM_ROL = 0.f, max_RPM_ROL = 0.f;    // particles per second
    ParticleSystem* tangGa_mainModule = nullptr;   // the throttle smoke's settings, cached on Start
    ParticleSystem* tangGaEmission = nullptr;

    // Inputs.
    bool isTangGa = false;
    float PhanTramRPM = 0.f;  // 0 at idle, 1 at 10000 RPM

    template <class V>
    void Fields(V& v) {
        v("GaAntiParticSystem", GaAntiParticSystem);
        v("gaAnti_VFX_deltaSpeed", gaAnti_VFX_deltaSpeed);
        v("TangGaVFX", TangGaVFX);
        v("Blend_TangGaVFX_On_RPM", Blend_TangGaVFX_On_RPM);
        v("min_LifeTime", min_LifeTime);
        v("max_LifeTime", max_LifeTime);
        v("min_startSpeed", min_startSpeed);
        v("max_startSpeed", max_startSpeed);
        v("min_startSize", min_startSize);
        v("max_startSize", max_startSize);
        v("low_RPM_ROL", low_RPM_ROL);
        v("max_RPM_ROL", max_RPM_ROL);
        v("isTangGa", isTangGa);
        v("PhanTramRPM", PhanTramRPM);
    }

    void Start() override;
    // Starts both systems; from then on only their rates change.
    void PlayVFX();
    void AdjustExhoustSmoke();
};

}  // namespace rl

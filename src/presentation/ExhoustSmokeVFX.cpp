/*
 * Turns the two inputs isTangGa and PhanTramRPM into particle settings. PlayVFX starts both
 * systems once, and AdjustExhoustSmoke then shows or hides smoke through the emission rates alone.
 */
#include "presentation/ExhoustSmokeVFX.h"

#include "platform/core/Mathf.h"
#include "platform/json/FieldIO.h"
#include "platform/render/ParticleSystem.h"

namespace rl {

void ExhoustSmokeVFX::Start() {
    gaAntiEmission = GaAntiParticSystem;
    tangGa_mainModule = TangGaVFX;
    tangGaEmission = TangGaVFX;
}

void ExhoustSmokeVFX::PlayVFX() {
    if (GaAntiParticSystem) GaAntiParticSystem->Play();
    if (TangGaVFX) TangGaVFX->Play();
}

void ExhoustSmokeVFX::AdjustExhoustSmoke() {
    // Adjusting may come before Start when the skin was made this frame.
    ParticleSystem* idle = gaAntiEmission ? gaAntiEmission : GaAntiParticSystem;
    ParticleSystem* main = tangGa_mainModule ? tangGa_mainModule : TangGaVFX;
    ParticleSystem* plume = tangGaEmission ? tangGaEmission : TangGaVFX;

    // Depends on RPM only, not on the throttle: the slightest value above 0 stops the idle puff.
    if (idle) idle->emissionRate = PhanTramRPM <= 0.f ? kIdlePuffRate : 0.f;
    if (!isTangGa) {
        if (plume) plume->emissionRate = 0.f;  // size, speed and lifetime keep their last values
        return;
    }
    // The clamp keeps a curve that overshoots from pushing the settings past their min and max. A
    // weight of 0.25 between rates 10 and 50 gives 20.
    const float w = Clamp01(Blend_TangGaVFX_On_RPM.Evaluate(PhanTramRPM));
    if (main) {
        main->startSize = min_startSize + (max_startSize - min_startSize) * w;
        main->startSpeed = min_startSpeed + (max_startSpeed - min_startSpeed) * w;
        main->startLifetime = min_LifeTime + (max_LifeTime - min_LifeTime) * w;
    }
    if (plume) plume->emissionRate = low_RPM_ROL + (max_RPM_ROL - low_RPM_ROL) * w;
}

RL_REGISTER_COMPONENT(ExhoustSmokeVFX)

}  // namespace rl

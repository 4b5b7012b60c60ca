/*
 * Copies a daytime setting's colour and intensity to the Light on the same object, looked up on
 * each call, or logs an error and changes nothing if there is none.
 */
#include "race/MainLight.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"
#include "platform/render/Light.h"
#include "race/DaytimeSettingSO.h"

namespace rl {

void MainLight::ApplySetting(const LightSettingOnDaytime& lightSetting) {
    Light* sun = GetComponent<Light>();
    if (!sun) {
        Log::Error("MainLight on '" + name() + "': no Light to set");
        return;
    }
    sun->color = Vec3(lightSetting.lightColor);
    sun->intensity = lightSetting.intensity;
}

RL_REGISTER_COMPONENT(MainLight)

}  // namespace rl

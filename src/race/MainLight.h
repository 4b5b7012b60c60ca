#pragma once
// The scene's sun, as the race sees it: the track relights it for the match's time of day.
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

struct LightSettingOnDaytime;

class MainLight : public Component, public SceneInstance<MainLight> {
    RL_COMPONENT(MainLight)
public:
    // The sun Light on this object takes the setting's colour and intensity; nothing happens
    // when the object has no Light.
    void ApplySetting(const LightSettingOnDaytime& lightSetting);

    template <class V>
    void Fields(V&) {}
};

}  // namespace rl

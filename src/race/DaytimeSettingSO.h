#pragma once
// How the sun looks at each time of day ("GAME SETTINGS/Daytime Setting SO").
#include <memory>

#include "economy/Daytime.h"
#include "platform/core/ScriptableObject.h"
#include "platform/core/Types.h"

namespace rl {

struct LightSettingOnDaytime {
    Vec4 lightColor{1.f};  // sRGB; alpha is kept for the asset but the sun ignores it
    float intensity = 1.f;

    template <class V>
    void Fields(V& v) {
        v("lightColor", lightColor);
        v("intensity", intensity);
    }
};

class DaytimeSettingSO : public ScriptableObject {
    RL_RESOURCE(DaytimeSettingSO)
public:
    static constexpr const char* kPath = "GAME SETTINGS/Daytime Setting SO";
    static std::shared_ptr<DaytimeSettingSO> GetLocalFile();

    LightSettingOnDaytime morningLightSetting;
    LightSettingOnDaytime noonLightSetting;
    LightSettingOnDaytime afternoonLightSetting;

    // Afternoon for AfterNoon, noon for Noon, morning for anything else.
    const LightSettingOnDaytime& GetLightSettingOnDaytime(Daytime daytime) const;

    template <class V>
    void Fields(V& v) {
        v("morningLightSetting", morningLightSetting);
        v("noonLightSetting", noonLightSetting);
        v("afternoonLightSetting", afternoonLightSetting);
    }
};

}  // namespace rl

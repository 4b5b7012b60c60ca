/*
 * Loads the daytime settings and picks the light block for a given time of day.
 */
#include "race/DaytimeSettingSO.h"

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<DaytimeSettingSO> DaytimeSettingSO::GetLocalFile() { return Resources::Load<DaytimeSettingSO>(kPath); }

// Returns a reference into this asset, so it is valid only while the asset is alive.
const LightSettingOnDaytime& DaytimeSettingSO::GetLightSettingOnDaytime(Daytime daytime) const {
    switch (daytime) {
        case Daytime::AfterNoon: return afternoonLightSetting;
        case Daytime::Noon: return noonLightSetting;
        default: return morningLightSetting;
    }
}

RL_REGISTER_RESOURCE(DaytimeSettingSO)

}  // namespace rl

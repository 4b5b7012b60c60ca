/*
 * Loads the shared ability pictures and turns an ability and a level into a picture name, each
 * ability reading its own list.
 */
#include "garage/AbilitySpritesSO.h"

#include <algorithm>

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<AbilitySpritesSO> AbilitySpritesSO::GetLocalFile() { return Resources::Load<AbilitySpritesSO>(kPath); }

std::string AbilitySpritesSO::PictureOf(const std::vector<std::string>& list, float level) {
    // Has to come before the clamp, whose upper bound would be -1, below its lower bound.
    if (list.empty()) return {};
    // With five pictures, level 3.7 gives index 2, level 9 gives 4 and level 0 gives 0.
    const int index = std::clamp(int(level) - 1, 0, int(list.size()) - 1);
    return list[size_t(index)];
}

std::string AbilitySpritesSO::getSpriteOnLevel(AbilityType type, float level) const {
    switch (type) {
        case AbilityType::EngineForce: return getForceSpriteOnLevel(level);
        case AbilityType::MaxSpeed: return getMaxSpeedSpriteOnLevel(level);
        case AbilityType::OverflowDuration: return getOverflowDurationSpriteOnLevel(level);
        case AbilityType::DashForce: return getDashForceSpriteOnLevel(level);
    }
    return {};
}

RL_REGISTER_RESOURCE(AbilitySpritesSO)

}  // namespace rl

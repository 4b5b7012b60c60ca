#pragma once
// The ability pictures ("GAME SETTINGS/Ability Sprites SO"): one picture per level for each of
// the four abilities, index 0 for level 1. Shared by the garage's information panel and the
// ability screen.
#include <memory>
#include <string>
#include <vector>

#include "economy/AbilityType.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class AbilitySpritesSO : public ScriptableObject {
    RL_RESOURCE(AbilitySpritesSO)
public:
    static constexpr const char* kPath = "GAME SETTINGS/Ability Sprites SO";
    static std::shared_ptr<AbilitySpritesSO> GetLocalFile();

    std::vector<std::string> forceAbilitySprites;
    std::vector<std::string> maxspeedAbilitySprites;
    std::vector<std::string> overflowdurationAbilitySprites;
    std::vector<std::string> dashforceSprites;

    // The picture of a level (truncated to a whole level); past the list's end its last
    // picture, below level 1 its first; "" for an empty list.
    std::string getForceSpriteOnLevel(float level) const { return PictureOf(forceAbilitySprites, level); }
    std::string getMaxSpeedSpriteOnLevel(float level) const { return PictureOf(maxspeedAbilitySprites, level); }
    std::string getOverflowDurationSpriteOnLevel(float level) const { return PictureOf(overflowdurationAbilitySprites, level); }
    std::string getDashForceSpriteOnLevel(float level) const { return PictureOf(dashforceSprites, level); }
    std::string getSpriteOnLevel(AbilityType type, float level) const;

    template <class V>
    void Fields(V& v) {
        v("forceAbilitySprites", forceAbilitySprites);
        v("maxspeedAbilitySprites", maxspeedAbilitySprites);
        v("overflowdurationAbilitySprites", overflowdurationAbilitySprites);
        v("dashforceSprites", dashforceSprites);
    }

private:
    static std::string PictureOf(const std::vector<std::string>& list, float level);
};

}  // namespace rl

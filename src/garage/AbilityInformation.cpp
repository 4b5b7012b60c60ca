/*
 * Fills one ability read-out from two sources: the value comes from the tuned engine passed in,
 * while the level comes from the bike's ability record. The catalogue is needed only for the
 * maximum level that scales the gauge, so the texts are still written when the bike is not found.
 */
#include "garage/AbilityInformation.h"

#include <string>

#include "economy/AbilityVarible.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "garage/AbilityIcon.h"
#include "garage/AbilitySpritesSO.h"
#include "physics/EngineOption.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Text.h"

namespace rl {

void AbilityInformation::SetUI(int xeIndex, const AbilityVarible& abilityVarible, const EngineOption& engineOpt) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto bike = catalogue ? catalogue->getXeInformationSO(xeIndex) : nullptr;
    // An unknown bike gives a maximum of 0, which the gauge below treats as empty.
    const float m = bike ? bike->varibleOnAbility().maxAbilityLevel(abilityType) : 0.f;
    const int level = abilityVarible.getAbilityLevel(abilityType);
    if (AbilityValueText) {
        switch (abilityType) {
            case AbilityType::EngineForce: AbilityValueText->text = FormatF0(engineOpt.MaxEngineForce()); break;
            case AbilityType::MaxSpeed: AbilityValueText->text = FormatF1(engineOpt.MaxSpeed()); break;
            case AbilityType::OverflowDuration: AbilityValueText->text = FormatF1(engineOpt.OverflowDuration()); break;
            case AbilityType::DashForce: AbilityValueText->text = FormatF1(engineOpt.CluthSetivity()); break;
        }
    }
    if (abilityIcon) {
        auto sprites = AbilitySpritesSO::GetLocalFile();
        // The gauge runs from 0 to 1: level 3 of 10 gives 300 / 10 / 100 = 0.3. The test on m
        // avoids a division by zero.
        const float gauge = m > 0.f ? (float(level) * 100.f / m) / 100.f : 0.f;
        abilityIcon->SetUI(gauge, sprites ? sprites->getSpriteOnLevel(abilityType, float(level)) : std::string());
    }
    if (AbilityLevelText) AbilityLevelText->text = "LEVEL " + std::to_string(level);
}

RL_REGISTER_COMPONENT(AbilityInformation)

}  // namespace rl

#pragma once
// One ability read-out of the garage's bike information panel: the tuned engine's value, the
// level gauge and "LEVEL n".
#include "economy/AbilityType.h"
#include "platform/core/Component.h"

namespace rl {

class AbilityIcon;
class AbilityVarible;
class EngineOption;
class Text;

class AbilityInformation : public Component {
    RL_COMPONENT(AbilityInformation)
public:
    AbilityType abilityType = AbilityType::EngineForce;
    AbilityIcon* abilityIcon = nullptr;
    Text* AbilityValueText = nullptr;
    Text* AbilityLevelText = nullptr;

    void SetUI(int xeIndex, const AbilityVarible& abilityVarible, const EngineOption& engineOpt);

    template <class V>
    void Fields(V& v) {
        v("abilityType", abilityType);
        v("abilityIcon", abilityIcon);
        v("AbilityValueText", AbilityValueText);
        v("AbilityLevelText", AbilityLevelText);
    }
};

}  // namespace rl

#pragma once
// One ability on the ability screen: its gauge and picture, "Level: L/m", the value now and
// the value at the next level, and the upgrade button.
#include <functional>

#include "economy/AbilityType.h"
#include "garage/ButtonRebinding.h"
#include "platform/core/Component.h"

namespace rl {

class AbilityIcon;
class AbilityVarible;
class Button;
class GameObject;
class Text;

class AbilityPannel : public Component {
    RL_COMPONENT(AbilityPannel)
public:
    AbilityType abilityType = AbilityType::EngineForce;
    AbilityIcon* abilityIcon = nullptr;
    Text* abilityLevelLabel = nullptr;
    Text* currentLevelValueLabel = nullptr;
    GameObject* nextLevelField = nullptr;
    Text* nextLevelValueLabel = nullptr;
    Button* UpgradeButton = nullptr;

    void SetUI(int xeIndex, const AbilityVarible& abilityVarible);
    // Replaces the upgrade action bound before by this one.
    void SetButtonEvent(std::function<void()> AddEvent);

    template <class V>
    void Fields(V& v) {
        v("abilityType", abilityType);
        v("abilityIcon", abilityIcon);
        v("abilityLevelLabel", abilityLevelLabel);
        v("currentLevelValueLabel", currentLevelValueLabel);
        v("nextLevelField", nextLevelField);
        v("nextLevelValueLabel", nextLevelValueLabel);
        v("UpgradeButton", UpgradeButton);
    }

private:
    ButtonRebinding upgradeAction_;
};

}  // namespace rl

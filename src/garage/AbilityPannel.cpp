/*
 * Draws one ability of a bike from its catalogue curves and its current level, and holds the
 * action of the upgrade button. SetUI only draws and never touches that action; SetButtonEvent
 * binds it separately, so a panel can be redrawn after each level change without binding again.
 */
#include "garage/AbilityPannel.h"

#include "economy/AbilityVarible.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "garage/AbilityIcon.h"
#include "garage/AbilitySpritesSO.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

// Picks the catalogue curve of an ability; SetUI samples it at two neighbouring levels to show the
// present value and the next one.
float CurveValue(const EngVaribleOnAbiliity& settings, AbilityType type, float level) {
    switch (type) {
        case AbilityType::EngineForce: return settings.getMaxForce(level);
        case AbilityType::MaxSpeed: return settings.getMaxSpeed(level);
        case AbilityType::OverflowDuration: return settings.getOverflowDuration(level);
        case AbilityType::DashForce: return settings.getDashForce(level);
    }
    return 0.f;
}

}  // namespace

void AbilityPannel::SetUI(int xeIndex, const AbilityVarible& abilityVarible) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto bike = catalogue ? catalogue->getXeInformationSO(xeIndex) : nullptr;
    // An unknown bike leaves the panel as it was last drawn.
    if (!bike) return;
    const EngVaribleOnAbiliity& settings = bike->varibleOnAbility();
    const float m = settings.maxAbilityLevel(abilityType);
    const int level = abilityVarible.getAbilityLevel(abilityType);
    const float v = CurveValue(settings, abilityType, float(level));
    // Sampled even at the top level, where the result is not shown.
    const float w = CurveValue(settings, abilityType, float(level + 1));

    if (abilityIcon) {
        auto sprites = AbilitySpritesSO::GetLocalFile();
        abilityIcon->SetUI(m > 0.f ? (float(level) * 100.f / m) / 100.f : 0.f,
                           sprites ? sprites->getSpriteOnLevel(abilityType, float(level)) : std::string());
    }
    // With a maximum of 10, level 9 still shows the next value and the upgrade button, while level
    // 10 hides both. A maximum of 0 counts as the top too.
    const bool atTop = float(level) >= m;
    if (nextLevelField) nextLevelField->SetActive(!atTop);
    if (UpgradeButton) UpgradeButton->gameObject().SetActive(!atTop);
    if (!atTop && nextLevelValueLabel) nextLevelValueLabel->text = FormatF1(w);
    if (abilityLevelLabel) abilityLevelLabel->text = "Level: <i>" + std::to_string(level) + "/" + FormatF0(m) + "</i>";
    if (currentLevelValueLabel) currentLevelValueLabel->text = FormatF1(v);
}

// An empty action just removes the former one and leaves the button without an upgrade.
void AbilityPannel::SetButtonEvent(std::function<void()> AddEvent) {
    upgradeAction_.Bind(UpgradeButton, std::move(AddEvent));
}

RL_REGISTER_COMPONENT(AbilityPannel)

}  // namespace rl

/*
 * Fills one rider's card from a received data package and empties it again. SetUI starts from
 * ClearUI, so a card can be reused for another player without old parts showing through. Widgets
 * and asset lists are null-checked one by one, so a card with some parts unassigned still shows
 * the rest. The rider figure is spawned by SetUI and kept in RacerSkinShowObject until ClearUI
 * destroys it.
 */
#include "online/InRoomPlayerShowingInformations.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "economy/AbilityVarible.h"
#include "economy/NetworkPackageData.h"
#include "economy/XeLibrarySO.h"
#include "frontend/NationListSO.h"
#include "garage/AbilityIcon.h"
#include "garage/AbilitySpritesSO.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "presentation/RacerSetting.h"
#include "presentation/XeSkinLoader.h"
#include "platform/json/FieldIO.h"

namespace rl {

float InRoomPlayerShowingInformations::AbilityFraction(int level, float maxLevel) {
    // Written as a negated comparison so that NaN fails it too, along with zero and negative
    // maxima. Level 3 of 5 then gives 300 / 5 / 100 = 0.6, and level 7 of 5 is cut to 1.
    if (!(maxLevel > 0.f)) return 0.f;
    const float fraction = float(level) * 100.f / maxLevel / 100.f;
    return std::isfinite(fraction) ? std::clamp(fraction, 0.f, 1.f) : 0.f;
}

void InRoomPlayerShowingInformations::SetUI(const NetworkPackageData& data) {
    ClearUI();
    // Typed by the other player: shown as typed, never read as markup.
    if (PlayerNameLabel) PlayerNameLabel->text = EscapeRichText(data.playerName);
    if (NationIcon) {
        auto nations = NationListSO::GetLocalFile();
        // The length test must come before the clamp: with an empty list the upper bound would be
        // -1, below the lower one, which std::clamp does not allow.
        if (nations && nations->Length() > 0) {
            // An index of 500 in a list of 10 shows the last flag, a negative one the first.
            const int nation = std::clamp(data.nationIndex, 0, nations->Length() - 1);
            NationIcon->icon = FlagIconName(nations->nationItems[size_t(nation)].flagDesign);
        }
    }
    if (InformationPannel) InformationPannel->SetActive(true);

    auto catalogue = XeLibrarySO::GetLocalFile();
    const int xeIndex = catalogue && catalogue->Length() > 0 ? std::clamp(data.xeIndex, 0, catalogue->Length() - 1) : 0;
    auto bike = catalogue ? catalogue->getXeInformationSO(xeIndex) : nullptr;
    // A package without abilities falls back to a default-built set, so the level lookups below
    // need no null test.
    const AbilityVarible levels = data.abilityVarible ? *data.abilityVarible : AbilityVarible();
    auto sprites = AbilitySpritesSO::GetLocalFile();
    // Each ability's bar and the picture of its level, as in the garage.
    auto setIcon = [&](AbilityIcon* icon, AbilityType type, int level, float maxLevel) {
        if (icon) icon->SetUI(AbilityFraction(level, maxLevel), sprites ? sprites->getSpriteOnLevel(type, float(level)) : std::string());
    };
    if (bike) {
        const EngVaribleOnAbiliity& max = bike->varibleOnAbility();
        for (const auto& [icon, type, level] :
             {std::tuple{ForceAbilityIcon, AbilityType::EngineForce, levels.forceLevel()},
              std::tuple{MaxSpeedAbilityIcon, AbilityType::MaxSpeed, levels.maxspeedLevel()},
              std::tuple{OverflowAbilityIcon, AbilityType::OverflowDuration, levels.overflowDurationLevel()},
              std::tuple{DashAbilityIcon, AbilityType::DashForce, levels.cluthSentivityLevel()}})
            setIcon(icon, type, level, max.maxAbilityLevel(type));
    }

    // An unknown paint leaves the bike slot empty (the loader says so); it never reads past the list.
    if (xeSkinLoader) xeSkinLoader->LoadSkin(xeIndex, std::max(0, data.skinIndex));

    // The rider comes last, so returning here leaves the name, flag, bars and bike already in
    // place.
    if (!racerSkin_Spawn_Transform || !Templates::Exists(kRacerSkinShowTemplate)) return;
    RacerSkinShowObject =
        Templates::Instantiate(scene(), kRacerSkinShowTemplate, racerSkin_Spawn_Transform->position(),
                               racerSkin_Spawn_Transform->rotation(), racerSkin_Spawn_Transform);
    RacerSetting* racer = RacerSkinShowObject ? RacerSkinShowObject->GetComponentInChildren<RacerSetting>() : nullptr;
    if (!racer) return;
    racer->setRandomAnimator();
    if (data.racerSkinInformation) racer->setRacerSkin(*data.racerSkinInformation);
}

void InRoomPlayerShowingInformations::ClearUI() {
    if (PlayerNameLabel) PlayerNameLabel->text.clear();
    if (NationIcon) NationIcon->icon.clear();
    if (InformationPannel) InformationPannel->SetActive(false);
    if (xeSkinLoader) xeSkinLoader->DestroyAll();
    // Destroy needs the pointer, so it is nulled afterwards; a second ClearUI then finds nothing
    // to destroy.
    if (RacerSkinShowObject) scene().Destroy(*RacerSkinShowObject);
    RacerSkinShowObject = nullptr;
}

RL_REGISTER_COMPONENT(InRoomPlayerShowingInformations)

}  // namespace rl

#pragma once
// One player's card on the in-room screen: name and flag, the four ability levels of the
// bike the player brings, the bike in its paint and the rider as dressed. Everything on it
// comes from the other client, so every index is kept inside its list before use.
#include "platform/core/Component.h"

namespace rl {

class AbilityIcon;
class GameObject;
class NetworkPackageData;
class Text;
class Transform;
class UiImage;
class XeSkinLoader;

class InRoomPlayerShowingInformations : public Component {
    RL_COMPONENT(InRoomPlayerShowingInformations)
public:
    static constexpr const char* kRacerSkinShowTemplate = "Game Play Object/Racer Skin Show";

    GameObject* InformationPannel = nullptr;
    UiImage* NationIcon = nullptr;
    Text* PlayerNameLabel = nullptr;
    AbilityIcon* ForceAbilityIcon = nullptr;
    AbilityIcon* MaxSpeedAbilityIcon = nullptr;
    AbilityIcon* OverflowAbilityIcon = nullptr;
    AbilityIcon* DashAbilityIcon = nullptr;
    XeSkinLoader* xeSkinLoader = nullptr;
    Transform* racerSkin_Spawn_Transform = nullptr;
    GameObject* RacerSkinShowObject = nullptr;

    void SetUI(const NetworkPackageData& data);
    void ClearUI();

    // The fill of an ability bar: level x 100 / maximum / 100, kept within 0..1.
    static float AbilityFraction(int level, float maxLevel);

    template <class V>
    void Fields(V& v) {
        v("InformationPannel", InformationPannel);
        v("NationIcon", NationIcon);
        v("PlayerNameLabel", PlayerNameLabel);
        v("ForceAbilityIcon", ForceAbilityIcon);
        v("MaxSpeedAbilityIcon", MaxSpeedAbilityIcon);
        v("OverflowAbilityIcon", OverflowAbilityIcon);
        v("DashAbilityIcon", DashAbilityIcon);
        v("xeSkinLoader", xeSkinLoader);
        v("racerSkin_Spawn_Transform", racerSkin_Spawn_Transform);
        v("RacerSkinShowObject", RacerSkinShowObject);
    }
};

}  // namespace rl

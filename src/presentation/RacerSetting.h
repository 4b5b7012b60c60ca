#pragma once
// The rider's appearance: one clothing piece shown per slot (helmet, hands, shirt, pants,
// shoes), the targets the bike pins the rider to, and first-person hiding.
#include <vector>

#include "economy/RacerSkinInformation.h"
#include "platform/core/Component.h"

namespace rl {

class GameObject;

class RacerSetting : public Component {
    RL_COMPONENT(RacerSetting)
public:
    GameObject* head = nullptr;
    std::vector<GameObject*> helmets, hands, shirts, pants, shoes;

    // Shows the chosen piece of each slot and hides the others; with setHideOnFPSview the
    // head, the chosen helmet and the chosen shirt go to the first-person-hidden layer.
    void setRacerSkin(const RacerSkinInformation& racerSkinInformation, bool setHideOnFPSview = false);

    template <class V>
    void Fields(V& v) {
        v("head", head);
        v("helmets", helmets);
        v("hands", hands);
        v("shirts", shirts);
        v("pants", pants);
        v("shoes", shoes);
    }
};

}  // namespace rl

#pragma once
// The information panel of the viewed bike: its five equipped items and the four ability
// read-outs of its tuned engine.
#include <vector>

#include "platform/core/Component.h"

namespace rl {

class AbilityInformation;
class ItemBasicIcon;
class Text;

class BikeInformationUI : public Component {
    RL_COMPONENT(BikeInformationUI)
public:
    std::vector<ItemBasicIcon*> SlotLists;  // slot 0 to 4
    Text* xePropertiesLabel = nullptr;      // not filled
    AbilityInformation* ForceAbilityInf = nullptr;
    AbilityInformation* MaxSpeedAbilityInf = nullptr;
    AbilityInformation* OverflowDurationAbilityInf = nullptr;
    AbilityInformation* DashForceAbilityInf = nullptr;
    Text* XeNameText = nullptr;  // our own addition: the bike's name as the panel's title

    void RefreshUI(int xeIndex);

    template <class V>
    void Fields(V& v) {
        v("SlotLists", SlotLists);
        v("xePropertiesLabel", xePropertiesLabel);
        v("ForceAbilityInf", ForceAbilityInf);
        v("MaxSpeedAbilityInf", MaxSpeedAbilityInf);
        v("OverflowDurationAbilityInf", OverflowDurationAbilityInf);
        v("DashForceAbilityInf", DashForceAbilityInf);
        v("XeNameText", XeNameText);
    }
};

}  // namespace rl

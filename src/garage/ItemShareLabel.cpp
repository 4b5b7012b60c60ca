/*
 * Computes a bike's engine twice, with the player's abilities alone and with one part added, and
 * words the differences as a line of rich text. The other parts the player has fitted are left out
 * of both sides, so the result does not depend on them.
 */
#include "garage/ItemShareLabel.h"

#include <vector>

#include "economy/AbilityVarible.h"
#include "economy/XeEquipmentItems.h"
#include "economy/XeInformationSO.h"
#include "physics/EngineOption.h"
#include "platform/core/NumberText.h"

namespace rl {

std::string ItemShareLabel(const XeInformationSO& bike, const AbilityVarible& abilities, int32_t pointerIndex,
                           const ShopLibrarySO& library, const UnifiedConstantSO& constants) {
    // A temporary equipment set that receives just this part, in slot 0; the player's saved slots
    // are not touched.
    XeEquipmentItems alone;
    alone.setPointerAtSlot(pointerIndex, 0);
    const EngineOption without = bike.getAdjustEngineOption(abilities);
    const EngineOption with = bike.getRaceEngineOption(abilities, alone, library, constants);
    std::vector<std::string> gains;
    const auto add = [&](float gain, std::string text) {
        // Zero and negative differences are dropped, so the plus sign is true of whatever is
        // listed.
        if (gain > 0.f) gains.push_back("+" + text);
    };
    // A force of 100 without the part and 112 with it gives 12, shown as "+12 N force".
    const float force = with.MaxEngineForce() - without.MaxEngineForce();
    const float speed = with.MaxSpeed() - without.MaxSpeed();
    const float overflow = with.OverflowDuration() - without.OverflowDuration();
    const float cluth = with.CluthSetivity() - without.CluthSetivity();
    add(force, FormatF0(force) + " N force");
    add(speed, FormatF1(speed) + " km/h top speed");
    add(overflow, FormatF1(overflow) + " s overflow");
    add(cluth, FormatF1(cluth) + " cluth sentivity");
    const std::string heading = "<color=#FF8500><b>On this bike:</b></color> ";
    if (gains.empty()) return heading + "<i>nothing for its engine</i>";
    std::string text = heading;
    // The comma goes before each gain except the first, so a single gain has none.
    for (size_t i = 0; i < gains.size(); ++i) text += (i ? ", " : "") + gains[i];
    return text;
}

}  // namespace rl

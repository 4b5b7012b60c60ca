#pragma once
// What one part adds to one bike, in the bike's own numbers: the line under a part's details
// that tells a player what the "+x %" buys on the bike they are looking at.
#include <cstdint>
#include <string>

namespace rl {

class AbilityVarible;
class ShopLibrarySO;
class UnifiedConstantSO;
class XeInformationSO;

// "On this bike: +12 N force, +3.1 km/h top speed" (only what grows), or a line saying the
// part does nothing for this bike's engine. Shares are of the ability-tuned numbers, as raced.
std::string ItemShareLabel(const XeInformationSO& bike, const AbilityVarible& abilities, int32_t pointerIndex,
                           const ShopLibrarySO& library, const UnifiedConstantSO& constants);

}  // namespace rl

#pragma once
// The five clothing slots as the rider screens edit them: a slot's chosen index in the rider
// record, its piece count on the shown model, one step forward or back without wrapping round,
// and the labels that show the chosen piece numbers.
#include <array>
#include <cstdint>

#include "economy/RacerSkinInformation.h"

namespace rl {

class GameObject;
class RacerSetting;
class Text;

enum class RacerSkinSlot { Helmet, Hand, Shirt, Pant, Shoes };

inline constexpr std::array<RacerSkinSlot, 5> kRacerSkinSlots{RacerSkinSlot::Helmet, RacerSkinSlot::Hand, RacerSkinSlot::Shirt,
                                                              RacerSkinSlot::Pant, RacerSkinSlot::Shoes};

int32_t& SlotIndex(RacerSkinInformation& record, RacerSkinSlot slot);
int32_t SlotIndex(const RacerSkinInformation& record, RacerSkinSlot slot);
// Pieces of the slot on the model (0 without a model).
int32_t SlotLength(const RacerSetting* model, RacerSkinSlot slot);
// One piece on (+1) or back (-1). False, with the record untouched, at either end of the slot.
bool StepSlot(RacerSkinInformation& record, const RacerSetting* model, RacerSkinSlot slot, int delta);

// The five labels in slot order; each shows its index plus 1 (the first piece is 1).
struct RacerSkinLabels {
    Text* helmet = nullptr;
    Text* hand = nullptr;
    Text* shirt = nullptr;
    Text* pant = nullptr;
    Text* shoes = nullptr;

    void Write(const RacerSkinInformation& record) const;
};

// The ten buttons in slot order, next then previous for each. An arrow that would do nothing
// (the last piece, the first piece) looks switched off.
using RacerSkinButtons = std::array<GameObject*, 10>;
void ShowSlotEnds(const RacerSkinInformation& record, const RacerSetting* model, const RacerSkinButtons& buttons);

}  // namespace rl

/*
 * Maps each clothing slot to its field in the rider record and to its piece count on the model,
 * and builds stepping, labels and button states on these two lookups. StepSlot changes the record
 * alone, so labels and buttons follow only when Write and ShowSlotEnds are called afterwards. Both
 * match their entries to slots by position in kRacerSkinSlots.
 */
#include "frontend/RacerSkinSlots.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiTree.h"
#include "presentation/RacerSetting.h"

namespace rl {

int32_t& SlotIndex(RacerSkinInformation& record, RacerSkinSlot slot) {
    switch (slot) {
        case RacerSkinSlot::Helmet: return record.HelmetIndex;
        case RacerSkinSlot::Hand: return record.HandIndex;
        case RacerSkinSlot::Shirt: return record.ShirtIndex;
        case RacerSkinSlot::Pant: return record.PantIndex;
        case RacerSkinSlot::Shoes: return record.ShoesIndex;
    }
    // A reference has to be returned even for a value outside the enum, so the helmet stands in.
    return record.HelmetIndex;
}

int32_t SlotIndex(const RacerSkinInformation& record, RacerSkinSlot slot) {
    // The cast only reuses the switch above; the field is read and returned as a copy, so a const
    // record is not written.
    return SlotIndex(const_cast<RacerSkinInformation&>(record), slot);
}

int32_t SlotLength(const RacerSetting* model, RacerSkinSlot slot) {
    if (!model) return 0;
    switch (slot) {
        case RacerSkinSlot::Helmet: return model->helmetLength();
        case RacerSkinSlot::Hand: return model->handLength();
        case RacerSkinSlot::Shirt: return model->shirtLength();
        case RacerSkinSlot::Pant: return model->pantLength();
        case RacerSkinSlot::Shoes: return model->shoeLength();
    }
    return 0;
}

bool StepSlot(RacerSkinInformation& record, const RacerSetting* model, RacerSkinSlot slot, int delta) {
    int32_t& index = SlotIndex(record, slot);
    // Only the sign of delta counts. With 4 pieces, index 2 moves to 3 and index 3 is refused;
    // without a model the length is 0, so no index from 0 up can move forward.
    if (delta > 0 && index < SlotLength(model, slot) - 1) {
        ++index;
        return true;
    }
    if (delta < 0 && index > 0) {
        // A damaged save may hold a piece past the end; the model shows the last one, so one
        // press back must show the one before it.
        const int32_t count = SlotLength(model, slot);
        // With 4 pieces a stored 9 counts as 3 and becomes 2, while a valid 3 also becomes 2.
        // Without a model the count is 0 and the index simply drops by one.
        index = (count > 0 && index >= count ? count - 1 : index) - 1;
        return true;
    }
    return false;
}

void RacerSkinLabels::Write(const RacerSkinInformation& record) const {
    const std::array<Text*, 5> labels{helmet, hand, shirt, pant, shoes};
    // Widened to 64 bits before adding 1, so even the largest stored index cannot overflow.
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i]) labels[i]->text = std::to_string(std::int64_t(SlotIndex(record, kRacerSkinSlots[i])) + 1);
}

void ShowSlotEnds(const RacerSkinInformation& record, const RacerSetting* model, const RacerSkinButtons& buttons) {
    for (size_t i = 0; i < kRacerSkinSlots.size(); ++i) {
        const RacerSkinSlot slot = kRacerSkinSlots[i];
        const int32_t index = SlotIndex(record, slot);
        // The same limits as in StepSlot, so a button is usable exactly when its step would be
        // accepted.
        const bool canNext = index < SlotLength(model, slot) - 1, canPrevious = index > 0;
        // Slot i owns buttons 2i and 2i + 1: the shirt, at position 2, has 4 for next and 5 for
        // previous.
        for (auto [object, usable] : {std::pair{buttons[2 * i], canNext}, std::pair{buttons[2 * i + 1], canPrevious}})
            if (Button* button = object ? object->GetComponent<Button>() : nullptr) {
                button->interactable = usable;
                // The arrow on it fades with the button.
                if (UiImage* arrow = FindChildComponent<UiImage>(*object, "Icon")) arrow->color.w = usable ? 1.f : 0.35f;
            }
    }
}

}  // namespace rl

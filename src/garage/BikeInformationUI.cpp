/*
 * Shows one bike by combining its catalogue entry with its saved record. The engine is tuned once
 * from the record's abilities and parts, and that same result goes to the four ability read-outs,
 * so they agree with each other. The equipped items are looked up in the shop library by the
 * pointer stored for each slot.
 */
#include "garage/BikeInformationUI.h"

#include "economy/SaveLoadSystem.h"
#include "economy/ShopLibrarySO.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "garage/AbilityInformation.h"
#include "garage/ItemBasicIcon.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Text.h"

namespace rl {

void BikeInformationUI::RefreshUI(int xeIndex) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto bike = catalogue ? catalogue->getXeInformationSO(xeIndex) : nullptr;
    // The negative test must come before the index is cast to size_t below, where -1 would become
    // a huge position. On failure the panel keeps its earlier contents.
    if (!saves || !bike || xeIndex < 0 || xeIndex >= int(saves->chosenBikeInformations().size())) return;
    ChosenBikeInformation& record = saves->chosenBikeInformations()[size_t(xeIndex)];
    if (XeNameText) XeNameText->text = bike->xeName;

    // The figures the bike races with: its abilities and its parts together.
    const EngineOption tuned = bike->getRaceEngineOption(*record.getAbilityVarible(), *record.getXeEquipmentItem());
    if (auto library = ShopLibrarySO::GetLocalFile()) {
        // The position in SlotLists is also the equipment slot number, so reordering the list
        // would show items under the wrong slots.
        for (size_t slot = 0; slot < SlotLists.size(); ++slot)
            if (SlotLists[slot]) SlotLists[slot]->SetUI(*library->getItemInf(record.getXeEquipmentItem()->getPointerAtSlot(int(slot))));
    }
    const AbilityVarible& levels = *record.getAbilityVarible();
    for (AbilityInformation* read : {ForceAbilityInf, MaxSpeedAbilityInf, OverflowDurationAbilityInf, DashForceAbilityInf})
        if (read) read->SetUI(xeIndex, levels, tuned);
}

RL_REGISTER_COMPONENT(BikeInformationUI)

}  // namespace rl

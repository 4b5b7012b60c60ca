/*
 * Looks up a bike by index in the player's saves and in the catalogue.
 */
#include "garage/GarageRecords.h"

#include "economy/ChosenBikeInformation.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"

namespace rl {

ChosenBikeInformation* GarageBikeRecord(int xeIndex) {
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    if (!saves || xeIndex < 0 || xeIndex >= int(saves->chosenBikeInformations().size())) return nullptr;
    // Points into the save system's list and is no copy, so fetch it again after that list
    // changes.
    return &saves->chosenBikeInformations()[size_t(xeIndex)];
}

std::shared_ptr<XeInformationSO> GarageCatalogueBike(int xeIndex) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    return catalogue ? catalogue->getXeInformationSO(xeIndex) : nullptr;
}

}  // namespace rl

/*
 * Collects image paths for the chosen bike's skin and equipment from the save, the catalogue and
 * the shop library, then writes them into panel images. OfChosenBike takes a snapshot, so ShowOn
 * shows later changes only after a new one is made.
 */
#include "race/ResultPanelPictures.h"

#include "economy/ChosenBikeInformation.h"
#include "economy/ItemInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/ShopLibrarySO.h"
#include "economy/XeEquipmentItems.h"
#include "economy/XeInformationSO.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiImage.h"
#include "race/RiderCommon.h"

namespace rl {

ResultPanelPictures ResultPanelPictures::OfChosenBike() {
    ResultPanelPictures pictures;
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    ChosenBikeInformation* owned = saves ? saves->getCurrentChosenBikeInf() : nullptr;
    // Without a save the index falls back to 0, but owned is then null, so no skin picture is
    // taken.
    if (auto bike = CatalogueEntryFor(saves ? saves->playerData().XeDangChon : 0); bike && owned) {
        if (const SkinItem* skin = bike->getSkinItem(owned->skinIndex())) pictures.bikeSkin = skin->SkinIcon;
    }
    // Sized before any lookup, so the list has one entry per slot even when the save or library is
    // absent.
    pictures.itemIcons.assign(XeEquipmentItems::kSlotCount, std::string());
    if (owned && owned->getXeEquipmentItem()) {
        auto library = ShopLibrarySO::GetLocalFile();
        for (int slot = 0; slot < XeEquipmentItems::kSlotCount; ++slot) {
            auto item = library ? library->getItemInf(owned->getXeEquipmentItem()->getPointerAtSlot(slot)) : nullptr;
            if (item) pictures.itemIcons[size_t(slot)] = item->itemIcon;
        }
    }
    return pictures;
}

void ResultPanelPictures::ShowOn(UiImage* bikeImage, const std::vector<UiImage*>& slotImages) const {
    if (bikeImage) bikeImage->texture = bikeSkin;
    // Stops at the shorter list: 6 images with 4 icons leave the last two images untouched.
    for (size_t i = 0; i < slotImages.size() && i < itemIcons.size(); ++i) {
        UiImage* icon = slotImages[i];
        if (!icon) continue;
        icon->texture = itemIcons[i];
        icon->gameObject().SetActive(!itemIcons[i].empty());
    }
}

}  // namespace rl

/*
 * Looks items up by their position in the library and builds the shop's lists. The full list and
 * the four bonus lists walk the entries from 1, leave out null ones and write each kept item's
 * position into it. The lists hold the library's own item objects, not copies, so that written
 * index is seen by whoever else holds the item.
 */
#include "economy/ShopLibrarySO.h"

#include <string>

#include "economy/UnifiedConstantSO.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<ShopLibrarySO> ShopLibrarySO::getLocalFile() { return Resources::Load<ShopLibrarySO>(kPath); }

// Never returns null. The blank item is created anew on each call, so changing it affects neither
// the library nor other callers.
std::shared_ptr<ItemInformationSO> ShopLibrarySO::getItemInf(int32_t index) const {
    if (index >= 0 && static_cast<size_t>(index) < itemLists.size() && itemLists[index]) return itemLists[index];
    return std::make_shared<ItemInformationSO>();
}

ShopLibrarySO::ItemList ShopLibrarySO::getAllItemList() const {
    ItemList items;
    for (size_t i = 1; i < itemLists.size(); ++i) {
        if (!itemLists[i]) continue;  // a broken entry; its loader has reported it
        // The index written is the library position, not the place in the returned list: if entry
        // 2 is null, entry 3 becomes items[1] but still gets 3.
        itemLists[i]->SetPointerIndex(static_cast<int32_t>(i));
        Log::Info(std::to_string(i));
        items.push_back(itemLists[i]);
    }
    return items;
}

ShopLibrarySO::ItemList ShopLibrarySO::FilteredList(const EngineProperties& engine, BonusTest test) const {
    ItemList items;
    auto constants = UnifiedConstantSO::GetLocalFile();
    if (!constants) return items;
    for (size_t i = 1; i < itemLists.size(); ++i) {
        const auto& item = itemLists[i];
        // The null check must come first, because the test is called on the item itself.
        if (!item || !((*item).*test)(engine, *constants)) continue;
        item->SetPointerIndex(static_cast<int32_t>(i));
        items.push_back(item);
    }
    return items;
}

ShopLibrarySO::ItemList ShopLibrarySO::getForceItemList(const EngineProperties& engine) const {
    return FilteredList(engine, &ItemInformationSO::isItemBonusForce);
}
ShopLibrarySO::ItemList ShopLibrarySO::getMaxspeedItemList(const EngineProperties& engine) const {
    return FilteredList(engine, &ItemInformationSO::isItemBonusMaxSpeed);
}
ShopLibrarySO::ItemList ShopLibrarySO::getOverflowDurtationItemList(const EngineProperties& engine) const {
    return FilteredList(engine, &ItemInformationSO::isItemBonusOverflowDuration);
}
ShopLibrarySO::ItemList ShopLibrarySO::getCluthSentivityItemList(const EngineProperties& engine) const {
    return FilteredList(engine, &ItemInformationSO::isItemBonusCluthSentivity);
}

RL_REGISTER_RESOURCE(ShopLibrarySO)

}  // namespace rl

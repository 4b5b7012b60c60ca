#pragma once
// The item library ("Item Shop/Item Shop Library"). An item's position in it is its pointer
// index, stored in the bikes' item slots, so entries are only ever appended. Entry 0 is the
// placeholder an empty slot shows; the shop lists start at entry 1.
#include <cstdint>
#include <memory>
#include <vector>

#include "economy/EngineProperties.h"
#include "economy/ItemInformationSO.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class UnifiedConstantSO;

class ShopLibrarySO : public ScriptableObject {
    RL_RESOURCE(ShopLibrarySO)

public:
    static constexpr const char* kPath = "Item Shop/Item Shop Library";
    using ItemList = std::vector<std::shared_ptr<ItemInformationSO>>;

    static std::shared_ptr<ShopLibrarySO> getLocalFile();
    static std::shared_ptr<ShopLibrarySO> GetLocalFile() { return getLocalFile(); }

    // Each entry names an item asset by its resource path.
    ItemList itemLists;

    // The entry at index; a new blank item (no name, no properties, price 0) for an index
    // outside the library or an entry whose asset failed to load.
    std::shared_ptr<ItemInformationSO> getItemInf(int32_t index) const;

    // Entries 1 onwards in library order, each with its pointer index written.
    ItemList getAllItemList() const;
    // The same, keeping the items whose bonus of that kind applies to the engine. Without the
    // scale factors asset no item has a bonus, so the lists are empty.
    ItemList getForceItemList(const EngineProperties& engine) const;
    ItemList getMaxspeedItemList(const EngineProperties& engine) const;
    ItemList getOverflowDurtationItemList(const EngineProperties& engine) const;
    ItemList getCluthSentivityItemList(const EngineProperties& engine) const;

    template <class V>
    void Fields(V& v) {
        v("itemLists", itemLists);
    }

private:
    using BonusTest = bool (ItemInformationSO::*)(const EngineProperties&, const UnifiedConstantSO&) const;
    ItemList FilteredList(const EngineProperties& engine, BonusTest test) const;
};

}  // namespace rl
